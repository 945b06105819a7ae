/*
 * Reads and writes the user's preferences in [Preferences] and applies the chosen theme to the
 * application. Theme values go to and from their text through ThemeNames, matched without regard
 * to case on reading; a missing or unknown text reads as Desktop. applyTheme records the desktop's
 * style and palette on its first call, does nothing while only Desktop has ever been asked for,
 * and from the first other theme on switches between Fusion with a light or dark palette and the
 * recorded desktop look. The controls passed as unthemed get a fixed copy of the desktop palette.
 */
#include "Preferences.h"

#include "IniFile.h"

#include <QApplication>
#include <QPalette>
#include <QPointer>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

namespace PreferenceKeys {
const QString Section = QStringLiteral("Preferences");
const QString Theme = QStringLiteral("Theme");
const QString KeepWindowSize = QStringLiteral("KeepWindowSize");
const QString WindowWidth = QStringLiteral("WindowWidth");
const QString WindowHeight = QStringLiteral("WindowHeight");
} // namespace PreferenceKeys

namespace {

using namespace PreferenceKeys;

const struct
{
    TTheme theme;
    const char* text;
} ThemeNames[] = {{TTheme::Desktop, "Desktop"}, {TTheme::Light, "Light"}, {TTheme::Dark, "Dark"}};

// Gives the empty string for a value missing from ThemeNames; all three TTheme values are listed
// there.
QString themeText(TTheme theme)
{
    for (const auto& name : ThemeNames)
        if (name.theme == theme)
            return QString::fromLatin1(name.text);
    return QString();
}

// A missing key reads as an empty string, which matches no name and so gives Desktop.
TTheme themeOf(const QString& text)
{
    for (const auto& name : ThemeNames)
        if (text.compare(QLatin1String(name.text), Qt::CaseInsensitive) == 0)
            return name.theme;
    return TTheme::Desktop;
}

// setColor without a group sets the colour for every group; the Disabled text and highlight
// colours are then set over it.
QPalette darkPalette()
{
    const QColor window(53, 53, 53);
    const QColor base(35, 35, 35);
    const QColor text(230, 230, 230);
    const QColor disabled(127, 127, 127);
    const QColor highlight(42, 130, 218);
    QPalette palette;
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, window);
    palette.setColor(QPalette::ToolTipBase, window);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, disabled);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, window);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, Qt::red);
    palette.setColor(QPalette::Light, window.lighter(150));
    palette.setColor(QPalette::Midlight, window.lighter(125));
    palette.setColor(QPalette::Mid, window.darker(130));
    palette.setColor(QPalette::Dark, window.darker(160));
    palette.setColor(QPalette::Shadow, Qt::black);
    palette.setColor(QPalette::Link, highlight);
    palette.setColor(QPalette::LinkVisited, highlight.lighter(130));
    palette.setColor(QPalette::Highlight, highlight);
    palette.setColor(QPalette::HighlightedText, Qt::white);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, disabled);
    palette.setColor(QPalette::Disabled, QPalette::Highlight, window.lighter(130));
    return palette;
}

// Every colour of the palette set as its own, so that a change of the application's palette
// does not reach the control.
QPalette fixed(const QPalette& source)
{
    QPalette palette;
    for (int group = 0; group < QPalette::NColorGroups; ++group)
        for (int role = 0; role < QPalette::NColorRoles; ++role) {
            const auto g = QPalette::ColorGroup(group);
            const auto r = QPalette::ColorRole(role);
            palette.setBrush(g, r, source.brush(g, r));
        }
    return palette;
}

// What the desktop gave before a theme was first applied.
struct DesktopLook
{
    QString style;
    QPalette palette;
};

const DesktopLook& desktopLook()
{
    // A function-local static is filled on the first call only. applyTheme calls this before it
    // changes any style or palette, so the look recorded is the desktop's own.
    static const DesktopLook look{QApplication::style()->name(), QApplication::palette()};
    return look;
}

} // namespace

TPreferences TPreferences::read(const IniFile& ini)
{
    TPreferences preferences;
    preferences.theme = themeOf(ini.readString(Section, Theme, QString()));
    preferences.keepWindowSize = ini.readBool(Section, KeepWindowSize, false);
    return preferences;
}

void TPreferences::write(IniFile& ini, const TPreferences& before) const
{
    // Only changed values are written, so closing the dialog without changes leaves the file as it
    // was.
    if (theme != before.theme)
        ini.writeString(Section, Theme, themeText(theme));
    if (keepWindowSize != before.keepWindowSize)
        ini.writeBool(Section, KeepWindowSize, keepWindowSize);
}

void applyTheme(TTheme theme, const QList<QWidget*>& unthemed)
{
    const DesktopLook& desktop = desktopLook();
    const bool followsDesktop = theme == TTheme::Desktop;
    // Nothing was changed yet: the desktop's look stays untouched.
    static bool changed = false;
    // A start with the Desktop theme makes no style or palette call at all; `changed` stays set
    // for the rest of the run.
    if (followsDesktop && !changed)
        return;
    changed = true;
    for (QWidget* control : unthemed)
        if (control && !control->testAttribute(Qt::WA_SetPalette))
            control->setPalette(fixed(desktop.palette));
    if (followsDesktop) {
        QApplication::setStyle(desktop.style);
        QApplication::setPalette(desktop.palette);
        return;
    }
    // The style is set before the palette is picked, so Light gets Fusion's standard palette.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(theme == TTheme::Dark ? darkPalette()
                                                   : QApplication::style()->standardPalette());
}
