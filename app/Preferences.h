#pragma once

#include <QList>
#include <QString>

class IniFile;
class QWidget;

// The look of the windows: the style and palette the platform theme gives, or Qt's Fusion
// style with a light or a dark palette.
enum class TTheme { Desktop, Light, Dark };

// The user's preferences, kept in the settings file's [Preferences] section as plain text; a
// missing or unknown value is the default, which leaves everything as built.
struct TPreferences
{
    TTheme theme = TTheme::Desktop;
    // The window starts with the size it had when it was last closed, not the layout's.
    bool keepWindowSize = false;

    static TPreferences read(const IniFile& ini);
    // Writes the values that differ from before: what was in force.
    void write(IniFile& ini, const TPreferences& before) const;

    friend bool operator==(const TPreferences&, const TPreferences&) = default;
};

namespace PreferenceKeys {
extern const QString Section;
extern const QString Theme;
extern const QString KeepWindowSize;
extern const QString WindowWidth;
extern const QString WindowHeight;
} // namespace PreferenceKeys

// Applies the theme to the application. The controls in `unthemed` keep the colours the
// desktop gave them, whatever the theme: the level view's pixels do not change with it.
void applyTheme(TTheme theme, const QList<QWidget*>& unthemed);
