/*
 * Keeps the interface-language choice in the settings file, installs or removes the built-in
 * English translator, and lets captions and hints be set again after a change of language.
 * setCaption and setHintCaption store each control's untranslated context and source on it as a
 * property, then show the translated text. applyMessages swaps the translator held in one
 * function-static state and flushes the posted LanguageChange events. retranslateCaptions walks
 * the object tree and translates the stored tags anew, and retranslateForm then fits the captioned
 * labels and buttons.
 */
#include "Messages.h"

#include "FormLayout.h"
#include "Hints.h"
#include "IniFile.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QTranslator>
#include <QVariant>
#include <QWidget>

namespace {

const QString Section = QStringLiteral("Preferences");
const QString Key = QStringLiteral("Messages");
// Both properties hold the byte array that tagged() builds, and translated() splits it at its
// first NUL.
const char* const CaptionProperty = "ordelinCaption";
const char* const HintProperty = "ordelinHintCaption";

struct TInstalled
{
    TMessages messages = TMessages::Original;
    QTranslator* translator = nullptr;
};

// Created on first use. It starts as Original with no translator, so applyMessages(Original)
// before any other choice does nothing.
TInstalled& installed()
{
    static TInstalled state;
    return state;
}

// The source and its context in one value: "context\0source".
QByteArray tagged(const char* context, const char* source)
{
    return QByteArray(context) + '\0' + QByteArray(source);
}

QString translated(const QByteArray& tag)
{
    // For example, "Main\0Open" has its NUL at 4, so the context is left(4) "Main" and the source
    // is mid(5) "Open".
    const qsizetype nul = tag.indexOf('\0');
    return QCoreApplication::translate(tag.left(nul).constData(), tag.mid(nul + 1).constData());
}

void showCaption(QObject* control, const QString& text)
{
    // Most specific first: a menu or group box is also a QWidget, and would otherwise get a window
    // title. Objects that are neither actions nor widgets are left unchanged.
    if (auto* action = qobject_cast<QAction*>(control))
        action->setText(text);
    else if (auto* menu = qobject_cast<QMenu*>(control))
        menu->setTitle(text);
    else if (auto* group = qobject_cast<QGroupBox*>(control))
        group->setTitle(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(control))
        button->setText(text);
    else if (auto* label = qobject_cast<QLabel*>(control))
        label->setText(text);
    else if (auto* widget = qobject_cast<QWidget*>(control))
        widget->setWindowTitle(text);
}

void retranslateOne(QObject* object)
{
    const QVariant caption = object->property(CaptionProperty);
    // An object never given a caption returns an invalid QVariant and is skipped.
    if (caption.isValid())
        showCaption(object, translated(caption.toByteArray()));
    const QVariant hintCaption = object->property(HintProperty);
    if (hintCaption.isValid())
        if (auto* widget = qobject_cast<QWidget*>(object))
            setHint(widget, translated(hintCaption.toByteArray()));
}

} // namespace

TMessages readMessages(const QString& iniPath)
{
    const QString value = IniFile(iniPath).readString(Section, Key, QString());
    // Matched without case, so "english" gives English, while an empty or unknown value gives
    // Original.
    return value.compare(messagesName(TMessages::English), Qt::CaseInsensitive) == 0
               ? TMessages::English
               : TMessages::Original;
}

void writeMessages(const QString& iniPath, TMessages messages)
{
    IniFile(iniPath).writeString(Section, Key, messagesName(messages));
}

QString messagesName(TMessages messages)
{
    return messages == TMessages::English ? QStringLiteral("English") : QStringLiteral("Original");
}

void applyMessages(TMessages messages)
{
    TInstalled& state = installed();
    // Asking for the choice already in force returns before any LanguageChange is sent.
    if (messages == state.messages)
        return;
    if (state.translator) {
        // Removed from the application before deletion, so that no installed translator is left
        // pointing at freed memory.
        QCoreApplication::removeTranslator(state.translator);
        delete state.translator;
        state.translator = nullptr;
    }
    // Recorded even when loading fails below. The texts then stay in the source language, and
    // asking for English again returns early.
    state.messages = messages;
    if (messages == TMessages::English) {
        auto* translator = new QTranslator;
        // Built into the program, so that it cannot go missing beside it.
        if (translator->load(QStringLiteral(":/i18n/ordelin_en.qm"))) {
            QCoreApplication::installTranslator(translator);
            state.translator = translator;
        } else {
            delete translator;
        }
    }
    // The application posts the change to its windows; they are to show the new texts now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
}

TMessages currentMessages()
{
    return installed().messages;
}

void setCaption(QObject* control, const char* context, const char* source)
{
    // Stored before showing, so a later retranslation finds the same pair.
    control->setProperty(CaptionProperty, tagged(context, source));
    showCaption(control, QCoreApplication::translate(context, source));
}

void setHintCaption(QWidget* control, const char* context, const char* source)
{
    control->setProperty(HintProperty, tagged(context, source));
    setHint(control, QCoreApplication::translate(context, source));
}

void retranslateCaptions(QObject* root)
{
    // The root itself is done even if it is a dialog; only dialogs below it are skipped.
    retranslateOne(root);
    // A dialog among the children is a form of its own, which sets its captions itself.
    for (QObject* child : root->children())
        if (!qobject_cast<QDialog*>(child))
            retranslateCaptions(child);
}

void retranslateForm(QWidget* form)
{
    retranslateCaptions(form);
    for (QWidget* control : form->findChildren<QWidget*>())
        if (control->property(CaptionProperty).isValid() &&
            (qobject_cast<QLabel*>(control) || qobject_cast<QCheckBox*>(control) ||
             qobject_cast<QRadioButton*>(control)))
            fitCaption(control);
}
