#pragma once

#include <QColor>
#include <QHash>
#include <QIcon>
#include <QObject>
#include <QPair>
#include <QRect>
#include <QTimer>

#include <functional>
#include <optional>

class QImage;
class QSystemTrayIcon;

// The tray icon's images: the lock state's symbol in a colour that reads on the panel the
// icon sits on. Each image is drawn once per colour and kept, so a lock starting or ending
// only swaps images. Each image also answers to the name of the installed symbolic icon,
// where the icon theme has it: a StatusNotifier host draws that name in its own colours,
// while an XEmbed tray paints the drawn image.
class TrayIconImages : public QObject {
    Q_OBJECT

public:
    // What the session tells about the panel, in the order it is trusted.
    struct Panel {
        // The icon goes to a StatusNotifier host, which draws it on a panel this process
        // cannot see or measure.
        bool statusNotifier = false;
        // The tray's own colour for symbols (the "normal" _NET_SYSTEM_TRAY_COLORS entry).
        std::optional<QColor> trayColor;
        // The panel measured behind the docked icon.
        std::optional<QColor> background;
        // The desktop's theme (XSETTINGS Net/ThemeName).
        QByteArray themeName;
        // The application palette's text colour, the guess when nothing else is known.
        QColor paletteText;
    };

    // For a StatusNotifier host, the grey of symbolic icons, which reads on dark and light
    // panels alike. Otherwise the tray's colour when it has one. Otherwise black or white, whichever contrasts
    // more with the measured panel. Otherwise white under a dark desktop theme. Otherwise
    // the palette's text colour.
    static QColor symbolColor(const Panel& panel);
    // The contrast ratio of two colours, from 1 to 21, as WCAG defines it.
    static double contrast(const QColor& a, const QColor& b);
    // The panel colour in a screenshot of the icon's area: the median by luminance of its
    // outermost ring of pixels, which every tray symbol leaves clear.
    static std::optional<QColor> panelBehind(const QImage& iconArea);
    // The installed symbolic icon for the lock state.
    static QString themeIconName(bool locked);
    // The grey the installed symbolic icons are drawn in.
    static QColor symbolicGrey() { return QColor(0xbe, 0xbe, 0xbe); }

    // Watches `tray` dock after it is shown, and reports through onColorChange when the
    // panel found there wants another symbol colour. Parented to `tray`. `statusNotifier`:
    // the tray icon goes to a StatusNotifier host.
    explicit TrayIconImages(QSystemTrayIcon& tray, bool statusNotifier = false);

    // The image for the lock state in the colour for the panel as the session describes
    // it now.
    QIcon icon(bool locked);
    QColor color() const { return color_; }

    std::function<void()> onColorChange;

private:
    void watchDocking();
    // Measures the panel behind the icon at `area` (global coordinates).
    void measure(const QRect& area);
    QColor currentColor() const;

    QSystemTrayIcon& tray_;
    bool statusNotifier_ = false;
    QTimer dockWatch_;
    int watchTicks_ = 0;
    QRect lastSeen_;
    QRect measuredAt_;
    QRect deferredAt_;
    // The state of the last image asked for: whether a lock runs.
    bool locked_ = false;
    std::optional<QColor> background_;
    QColor color_;
    QHash<QPair<bool, QRgb>, QIcon> icons_;
};
