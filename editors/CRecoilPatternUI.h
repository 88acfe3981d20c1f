#pragma once
// The picture of one weapon on the recoil panel: where the pointer is taken bullet after bullet,
// each bullet's corrections added to the last, with the bullet being edited marked.

#include "profiles/RecoilFile.h"

#include <QPointF>
#include <QWidget>

#include <vector>

namespace t47 {

class CRecoilPatternUI : public QWidget
{
    Q_OBJECT

  public:
    static constexpr char kClassName[] = "RecoilPattern";

    explicit CRecoilPatternUI(QWidget* parent = nullptr);

    /// The bullets of a weapon, first to last, and the one to mark (−1: none).
    void ShowBullets(const std::vector<RecoilBullet>& bullets, int marked);
    /// Where the pointer stands after each bullet, starting from (0, 0); y grows downwards.
    static std::vector<QPointF> PathOf(const std::vector<RecoilBullet>& bullets);
    int Marked() const { return marked_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    std::vector<QPointF> path_;
    int marked_ = -1;
};

} // namespace t47
