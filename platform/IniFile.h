#pragma once

#include <QString>

// A settings file in the Windows profile format: "[Section]" lines followed by "key=value"
// lines; section and key names match without regard to the case of ASCII letters; values are
// taken as they stand. Each call opens the file, does its read or write and closes it; a write
// keeps every other section, key, comment and line of the file as it was, byte for byte.
class IniFile
{
public:
    explicit IniFile(const QString& path) : m_path(path) {}
    const QString& path() const { return m_path; }

    // Decimal, or hexadecimal after "0x", "0X" or "$"; a missing file or key, or a value that
    // is no integer, gives the default.
    int readInteger(const QString& section, const QString& key, int defaultValue) const;
    // Read as an integer, any non-zero value meaning true.
    bool readBool(const QString& section, const QString& key, bool defaultValue) const;
    // At most 2047 characters of the value.
    QString readString(const QString& section, const QString& key,
                       const QString& defaultValue) const;

    // Each write throws TError "Unable to write to %s" (the file's full path) when it fails.
    void writeInteger(const QString& section, const QString& key, int value);
    void writeBool(const QString& section, const QString& key, bool value); // "1" or "0"
    void writeString(const QString& section, const QString& key, const QString& value);
    // Removes the key's lines from the section, keeping every other line; a file without the
    // key is not written.
    void deleteKey(const QString& section, const QString& key);

    // The settings file of this program: the executable's path with its extension replaced by
    // ".INI" (appended when it has none) where the executable's folder is writable; otherwise,
    // for an installed copy, ordelin.INI in the folder "ordelin" of the user's configuration
    // folder ($XDG_CONFIG_HOME, by default ~/.config), which is made when missing.
    static QString applicationIniPath();
    static QString applicationIniPath(const QString& executablePath);

private:
    QString m_path;
};
