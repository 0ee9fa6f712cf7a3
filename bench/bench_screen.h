#pragma once

// The screen picture the rendering benchmarks work on: windows, text and
// fine lines at 2880 x 1800, the detail that makes resampling cost.

#include <QColor>
#include <QFont>
#include <QPainter>
#include <random>

#include "render/engine/image.h"

namespace brimlet::bench {

constexpr int kSourceWidth = 2880, kSourceHeight = 1800;

inline engine::Image makeScreen() {
  engine::Image screen(kSourceWidth, kSourceHeight);
  QPainter p(&screen.qimage());
  p.fillRect(0, 0, kSourceWidth, kSourceHeight, QColor(236, 236, 240));
  std::mt19937 random(7);
  QFont font("DejaVu Sans");
  font.setPixelSize(26);
  p.setFont(font);
  for (int i = 0; i < 9; ++i) {
    const QRect window(static_cast<int>(random() % 2000), static_cast<int>(random() % 1200), 900,
                       560);
    p.fillRect(window, QColor::fromHsv(static_cast<int>(random() % 360), 40, 250));
    p.setPen(QColor(30, 30, 30));
    for (int line = 0; line < 16; ++line) {
      p.drawText(window.x() + 20, window.y() + 40 + line * 32,
                 QStringLiteral("The quick brown fox jumps over the lazy dog %1").arg(line));
    }
  }
  p.setPen(QPen(QColor(0, 90, 200), 1));
  for (int x = 0; x < kSourceWidth; x += 7) p.drawLine(x, 1700, x + 40, 1790);
  return screen;
}

}  // namespace brimlet::bench
