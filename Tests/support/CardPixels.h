#pragma once

#include <QColor>
#include <QImage>
#include <QRect>

#include <optional>

// The lock card as a screenshot shows it, found by its colours, for tests that press its
// buttons where the user sees them rather than where the app says they are.
namespace CardPixels {

struct Buttons {
    // Unlock, the one button in the accent colour.
    QRect unlock;
    // The middle of "Add a minute", the light button left of it on the same row.
    QPoint add;
};

inline bool near(QRgb pixel, QColor color, int tolerance) {
    return qAbs(qRed(pixel) - color.red()) <= tolerance && qAbs(qGreen(pixel) - color.green()) <= tolerance
           && qAbs(qBlue(pixel) - color.blue()) <= tolerance;
}

// The card's buttons as drawn within `area` of `shot`.
inline std::optional<Buttons> findButtons(const QImage& shot, const QRect& area) {
    const QColor accent(48, 140, 198), plain(60, 60, 61);
    const QRect within = area.intersected(shot.rect());
    QRect unlock;
    for (int y = within.top(); y <= within.bottom(); ++y)
        for (int x = within.left(); x <= within.right(); ++x)
            if (near(shot.pixel(x, y), accent, 10))
                unlock |= QRect(x, y, 1, 1);
    if (unlock.width() < 20 || unlock.height() < 10)
        return std::nullopt;
    // Leftwards from Unlock along its middle: past the card's own dark gap to the button,
    // then across it (its light face and its white title) to where the card's face shows
    // again.
    const QColor face(28, 28, 30);
    const int row = unlock.center().y();
    int left = -1, right = -1;
    for (int x = unlock.left() - 1; x > unlock.left() - 600 && x >= 0; --x) {
        const QRgb pixel = shot.pixel(x, row);
        if (right < 0) {
            if (near(pixel, plain, 6))
                right = left = x;
            continue;
        }
        if (near(pixel, face, 8))
            break;
        left = x;
    }
    if (right < 0 || right - left < 20)
        return std::nullopt;
    return Buttons{unlock, QPoint((left + right) / 2, row)};
}

} // namespace CardPixels
