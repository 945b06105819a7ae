#pragma once

#include <QString>

class QObject;
class QWidget;

// The language of the interface's texts. Original is the program's texts as they were first
// written, the source language, for which nothing is loaded; English is a translation that puts
// the Russian messages in English and corrects the misspelt captions and hints.
enum class TMessages { Original, English };

// The choice as kept in the settings file: [Preferences] Messages=Original|English. A missing or
// unknown value is Original.
TMessages readMessages(const QString& iniPath);
void writeMessages(const QString& iniPath, TMessages messages);
QString messagesName(TMessages messages);

// Installs the translation for the choice, or removes it for Original, and has every open window
// set its texts anew before it returns (each form's changeEvent on QEvent::LanguageChange). A
// preferences dialog shows currentMessages() and, on OK, calls writeMessages and applyMessages
// with the choice: no restart is needed.
void applyMessages(TMessages messages);
TMessages currentMessages();

// A control's caption in the messages in force: an action's or a button's text, a label's, a
// menu's, a group box's or a window's title. The source text stays on the control, so that
// retranslateCaptions() sets it again after a change of the messages. source is a literal marked
// with QT_TR_NOOP or QT_TRANSLATE_NOOP in context.
void setCaption(QObject* control, const char* context, const char* source);
template <typename W> W* captioned(W* control, const char* context, const char* source)
{
    setCaption(control, context, source);
    return control;
}
// The same for a control's hint (its pop-up tip and status-line text).
void setHintCaption(QWidget* control, const char* context, const char* source);
// Sets every caption and hint given through the two functions above on root and the objects
// under it once more, in the messages in force; a dialog under root does its own.
void retranslateCaptions(QObject* root);
// What a dialog does at a change of language: retranslateCaptions, then each captioned label, check
// box and radio button widened to its new text where it has become longer, in its place.
void retranslateForm(QWidget* form);
