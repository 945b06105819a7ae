/*
 * Creates the program's forms one after another, storing each in its global pointer and logging
 * its class name, then binds them to the main form's level and editor. Destroying them runs in
 * reverse order and clears each pointer. If a constructor throws, the forms already made are
 * destroyed and the error is passed on.
 */
#include "Startup.h"

#include "AboutForm.h"
#include "Edit.h"
#include "Main.h"
#include "Messages.h"
#include "OptionsForm.h"
#include "Prop.h"
#include "TestForm.h"

namespace {

QStringList creationLog;

template <typename Form> Form* created(Form*& global, Form* form)
{
    global = form;
    creationLog << QString::fromLatin1(form->metaObject()->className());
    return form;
}

template <typename Form> void destroy(Form*& global)
{
    delete global;
    global = nullptr;
}

} // namespace

void createForms(const QString& iniPath)
{
    creationLog.clear();
    // Before the forms, so that they are built in the messages chosen.
    applyMessages(readMessages(iniPath));
    try {
        // MainForm comes first because it is the parent of every later form. If new throws, its
        // global is never assigned.
        created(MainForm, new TMainForm(iniPath));
        created(About, new TAbout(MainForm));
        created(TestLevelForm, new TTestLevelForm(MainForm, iniPath));
        created(Options, new TOptions(MainForm));
        created(EditObjectForm, new TEditObjectForm(MainForm));
        created(ObjectProp, new TObjectProp(MainForm));
    } catch (...) {
        // Forms not reached yet still hold null, and deleting null does nothing.
        destroyForms();
        throw;
    }
    TestLevelForm->Bind(MainForm->level());
    TLevelEditor& editor = MainForm->editor();
    Options->Bind(editor.tileSet(), MainForm->level(), &editor.history());
    EditObjectForm->Bind(MainForm->level(), editor.objectImage());
    // The lambda reads the properties index at each call, not once at binding.
    ObjectProp->Bind(
        MainForm->level(), [&editor] { return editor.state().PropertiesIndex; }, &editor.history());
}

void destroyForms()
{
    destroy(ObjectProp);
    destroy(EditObjectForm);
    destroy(Options);
    destroy(TestLevelForm);
    destroy(About);
    destroy(MainForm);
}

QStringList formCreationLog()
{
    return creationLog;
}
