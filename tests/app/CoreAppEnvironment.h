#pragma once
// A QCoreApplication for the whole test program: the bus and the outside programs' tests need Qt's
// event loop but no widgets. Include it in one test file of a program.

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace t47::test {

class CoreAppEnvironment : public ::testing::Environment
{
  public:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "t47_test";
        static char* argv[] = {name, nullptr};
        app_ = new QCoreApplication(argc, argv);
    }
    void TearDown() override { delete app_; }

  private:
    QCoreApplication* app_ = nullptr;
};

inline const ::testing::Environment* const kCoreAppEnvironment =
    ::testing::AddGlobalTestEnvironment(new CoreAppEnvironment);

} // namespace t47::test
