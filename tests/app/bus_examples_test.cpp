// The examples of docs/bus.md run as written: the shell one through t47-send, the Python one on
// the bare socket, each reaching a bus host of the test's own in a private runtime folder.

#include "bus/MessageBus.h"

#include "CoreAppEnvironment.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace t47 {
namespace {

/// The fenced blocks of `language` in a Markdown file, in order.
QStringList CodeBlocks(const QString& path, const QString& language)
{
    // An unreadable file gives an empty list, so each caller's size check fails instead of the
    // test passing with nothing to run.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QStringList blocks;
    QString current;
    bool inside = false;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        // The opening fence must equal "```" plus the language exactly, so "```bash" or a fence
        // with a trailing space is not picked up for "sh". Fences of other languages are never
        // entered, and their closing "```" lines are ignored while outside.
        if (!inside && line == QStringLiteral("```") + language) {
            inside = true;
            current.clear();
        } else if (inside && line == QStringLiteral("```")) {
            inside = false;
            blocks << current;
        } else if (inside) {
            // Each line keeps its newline, so a block with the lines "a" and "b" yields "a\nb\n".
            current += line + QLatin1Char('\n');
        }
    }
    // A block still open at the end of the file is never appended, so an unterminated fence yields
    // nothing.
    return blocks;
}

class BusExamples : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(runtime_.isValid());
        // Set before BusSocketName() and before environment_ copies the process environment, so
        // the host here and every child process resolve the socket inside the private folder.
        qputenv("XDG_RUNTIME_DIR", runtime_.path().toUtf8());
        ASSERT_TRUE(host_.Listen(BusSocketName()));
        environment_ = QProcessEnvironment::systemEnvironment();
        // The build's binary folder goes first in PATH, so "t47-send" in the shell example runs
        // the program just built rather than any other copy.
        environment_.insert(QStringLiteral("PATH"), QStringLiteral(T47_BIN_DIR ":") + environment_.value("PATH"));
    }
    // The variable is removed, not restored to any earlier value.
    void TearDown() override { qunsetenv("XDG_RUNTIME_DIR"); }

    /// Runs `program` with `arguments`; true when it ended with status 0.
    bool Run(const QString& program, const QStringList& arguments)
    {
        QProcess process;
        process.setProcessEnvironment(environment_);
        process.start(program, arguments);
        // A timeout or a program that never started returns false without a message of its own;
        // the caller's ASSERT_TRUE reports it.
        if (!process.waitForFinished(10000))
            return false;
        // A crash counts as failure even when the exit code reads 0, and stderr is attached to the
        // failure to show why.
        if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
            ADD_FAILURE() << program.toStdString() << ": " << process.readAllStandardError().toStdString();
            return false;
        }
        return true;
    }

    /// The next message the host receives, with its sender's title.
    std::pair<BusMessage, QString> Received(QSignalSpy& spy)
    {
        // A message already caught by the spy is taken without waiting. On timeout the result is a
        // default message with an empty title, so the field checks fail instead of takeFirst
        // running on an empty spy.
        if (spy.isEmpty() && !spy.wait(5000))
            return {};
        // takeFirst removes the entry, so the next call returns the following message.
        const QList<QVariant> arguments = spy.takeFirst();
        return {arguments[0].value<BusMessage>(), arguments[1].toString()};
    }

    // Members are destroyed in reverse order, so host_ closes before the temporary folder holding
    // its socket is removed.
    QTemporaryDir runtime_;
    MessageBusHost host_;
    QProcessEnvironment environment_;
    const QString doc_ = QStringLiteral(T47_SOURCE_DIR "/docs/bus.md");
};

TEST_F(BusExamples, ShellExampleSendsTheGameMessage)
{
    const QStringList blocks = CodeBlocks(doc_, QStringLiteral("sh"));
    // Exactly one block is expected; a second shell example would fail here rather than go
    // untested.
    ASSERT_EQ(blocks.size(), 1);
    QSignalSpy received(&host_, &MessageBusHost::MessageReceived);
    // The block is passed whole through -c, so it runs exactly as the document shows it.
    ASSERT_TRUE(Run(QStringLiteral("sh"), {QStringLiteral("-c"), blocks[0]}));
    const auto [message, sender] = Received(received);
    EXPECT_EQ(message.name, busname::kGameStart);
    EXPECT_EQ(message.wParam, 0);
    EXPECT_EQ(message.lParam, 5);
    EXPECT_EQ(sender, QStringLiteral("t47-send"));
}

TEST_F(BusExamples, PythonExamplesSpeakTheWireFormat)
{
    const QStringList blocks = CodeBlocks(doc_, QStringLiteral("python"));
    ASSERT_EQ(blocks.size(), 1);
    QSignalSpy received(&host_, &MessageBusHost::MessageReceived);
    // python3 must be found on the PATH given to the child.
    ASSERT_TRUE(Run(QStringLiteral("python3"), {QStringLiteral("-c"), blocks[0]}));
    auto [message, sender] = Received(received);
    EXPECT_EQ(message.name, busname::kGameStart);
    EXPECT_EQ(message.lParam, 5);
    // The title comes from the hello the Python example sends itself, not from any tool of this
    // program.
    EXPECT_EQ(sender, QStringLiteral("my-game"));

    // The example file takes the message from its arguments.
    ASSERT_TRUE(Run(QStringLiteral("python3"),
                    {QStringLiteral(T47_SOURCE_DIR "/docs/examples/t47_bus.py"),
                     QStringLiteral("{4695579F-999A-41d4-9FAF-EFFCE93EBF17}"), QStringLiteral("1"),
                     QStringLiteral("0")}));
    // Structured bindings cannot be rebound, so the second message is assigned through std::tie.
    std::tie(message, sender) = Received(received);
    EXPECT_EQ(message.name, busname::kLightControlRequest);
    EXPECT_EQ(message.wParam, 1);
    EXPECT_EQ(message.lParam, 0);
}

TEST_F(BusExamples, SendAnswersHelpAndRefusesWrongArguments)
{
    QProcess help;
    help.setProcessEnvironment(environment_);
    // Started by absolute path, not through PATH, so the built program is tested directly.
    help.start(QStringLiteral(T47_BIN_DIR "/t47-send"), {QStringLiteral("--help")});
    ASSERT_TRUE(help.waitForFinished(5000));
    EXPECT_EQ(help.exitCode(), 0);
    const QString usage = QString::fromUtf8(help.readAllStandardOutput());
    // Usage goes to stdout with status 0 and names the message it can send.
    EXPECT_TRUE(usage.contains(QStringLiteral("Game_Start"))) << usage.toStdString();

    // Three wrong calls: an unknown option, no arguments at all, and a parameter that is not a
    // number. Each must exit with status 2 and print "usage:" on stderr.
    for (const QStringList& wrong : {QStringList{QStringLiteral("--bogus")}, QStringList{},
                                     QStringList{QStringLiteral("Game_Start"), QStringLiteral("five")}}) {
        QProcess process;
        process.setProcessEnvironment(environment_);
        process.start(QStringLiteral(T47_BIN_DIR "/t47-send"), wrong);
        ASSERT_TRUE(process.waitForFinished(5000));
        EXPECT_EQ(process.exitCode(), 2) << wrong.join(' ').toStdString();
        EXPECT_TRUE(process.readAllStandardError().contains("usage:"));
    }
}

} // namespace
} // namespace t47
