#pragma once

#include <QApplication>
#include <QPoint>
#include <QString>
#include <exception>

// The application object: title, help file, the error box for any exception that escapes a
// handler, and the current hint that the status line shows.
class Application : public QApplication
{
    Q_OBJECT
public:
    Application(int& argc, char** argv);
    ~Application() override;

    static Application* instance();

    QString title() const { return m_title; }
    void setTitle(const QString& title);
    QString helpFile() const { return m_helpFile; }
    void setHelpFile(const QString& helpFile) { m_helpFile = helpFile; }

    // The long part of the hint of the control under the pointer (or of its nearest enclosing
    // control with a hint); empty while a menu is open.
    QString currentHint() const { return m_hint; }
    // Looks again at the control under the pointer; runs on every pointer event, when a menu
    // opens or closes, and when a hint changes.
    void updateHint();

    // Shows the error box: caption the title, error icon, OK, and the message with a full stop
    // appended when its last character sorts after ".".
    void showException(const std::exception& error);
    static QString errorBoxText(const QString& message);

    bool notify(QObject* receiver, QEvent* event) override;

Q_SIGNALS:
    void hintChanged(const QString& hint);

private:
    void setCurrentHint(const QString& hint);
    void watch(QObject* receiver, QEvent* event);
    bool showTip(QWidget* control, QEvent* event);

    QString m_title;
    QString m_helpFile;
    QString m_hint;
    QPoint m_pointer; // global position of the last pointer event
    bool m_pointerInside = false;
};
