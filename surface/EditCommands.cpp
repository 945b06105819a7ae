#include "EditCommands.h"

TChangeCellsCommand::TChangeCellsCommand(TLevelDocument& document, const QString& text,
                                         TCellChanges changes, bool applied)
    : TEditCommand(text, applied), m_document(document), m_changes(std::move(changes))
{
}

void TChangeCellsCommand::apply(bool forward)
{
    TCellEdit edit(m_document);
    m_changes.apply(edit, forward);
    edit.finish();
}

TPlaceObjectCommand::TPlaceObjectCommand(TLevelDocument& document, int index,
                                         const TLevelObject& object)
    : TEditCommand(StepName::placeObject()), m_document(document), m_index(index), m_object(object)
{
}

void TPlaceObjectCommand::apply(bool forward)
{
    if (forward)
        m_document.InsertObject(m_index, m_object);
    else
        m_document.DeleteObject(m_index);
}

TDeleteObjectCommand::TDeleteObjectCommand(TLevelDocument& document, int index)
    : TEditCommand(StepName::deleteObject()), m_document(document), m_index(index),
      m_object(document.ObjectAt(index))
{
}

void TDeleteObjectCommand::apply(bool forward)
{
    // List order is drawing and hit-test order: the object goes back where it stood.
    if (forward)
        m_document.DeleteObject(m_index);
    else
        m_document.InsertObject(m_index, m_object);
}

TChangeObjectCommand::TChangeObjectCommand(TLevelDocument& document, int index,
                                           const TLevelObject& after)
    : TEditCommand(StepName::objectProperties()), m_document(document), m_index(index),
      m_before(document.ObjectAt(index)), m_after(after)
{
}

void TChangeObjectCommand::apply(bool forward)
{
    m_document.ReplaceObject(m_index, forward ? m_after : m_before);
}

TChangeSettingsCommand::TChangeSettingsCommand(TLevelSettingsTarget target, TLevelSettings before,
                                               TLevelSettings after)
    : TEditCommand(StepName::options(), true), m_target(target), m_before(std::move(before)),
      m_after(std::move(after))
{
}

void TChangeSettingsCommand::apply(bool forward)
{
    m_target.apply(forward ? m_after : m_before);
}

namespace {

QString shared(const char* text)
{
    return QCoreApplication::translate("TEditHistory", text);
}

} // namespace

QString StepName::paintTiles()
{
    static const QString name = shared("Paint Tiles");
    return name;
}

QString StepName::placeObject()
{
    static const QString name = shared("Place Object");
    return name;
}

QString StepName::deleteObject()
{
    static const QString name = shared("Delete Object");
    return name;
}

QString StepName::objectProperties()
{
    static const QString name = shared("Object Properties");
    return name;
}

QString StepName::options()
{
    static const QString name = shared("Options");
    return name;
}

QString StepName::fillRectangle()
{
    static const QString name = shared("Fill Rectangle");
    return name;
}

QString StepName::floodFill()
{
    static const QString name = shared("Flood Fill");
    return name;
}

QString StepName::cut()
{
    static const QString name = shared("Cut");
    return name;
}

QString StepName::paste()
{
    static const QString name = shared("Paste");
    return name;
}

QString StepName::eraseSelection()
{
    static const QString name = shared("Erase Selection");
    return name;
}

QString StepName::moveObjects()
{
    static const QString name = shared("Move Objects");
    return name;
}

QString StepName::deleteObjects()
{
    static const QString name = shared("Delete Objects");
    return name;
}
