#include "StatusParts.h"

#include "DocumentChange.h"
#include "FileNames.h"
#include "LevelDocument.h"
#include "LevelEditor.h"
#include "LevelFile.h"
#include "ObjectIndex.h"

#include <QEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QStatusBar>
#include <QToolButton>

namespace {

const QString UnsavedMark = QString(QChar(0x25CF)); // a black circle

} // namespace

TStatusParts::TStatusParts(QStatusBar& bar, const TLevelDocument& document, TLevelEditor& editor)
    : QObject(&bar), m_document(document), m_editor(editor)
{
    // The bar is 19 pixels high: the parts take what its margins leave.
    const int height = bar.height() - 5;

    m_saved = new QLabel(&bar);
    m_saved->setObjectName(QStringLiteral("SavedName"));
    m_saved->hide();
    bar.addPermanentWidget(m_saved);

    // As wide as the mark whether it shows or not, so that the zoom stays in its place.
    m_unsaved = new QLabel(&bar);
    m_unsaved->setObjectName(QStringLiteral("UnsavedMark"));
    m_unsaved->setAlignment(Qt::AlignCenter);
    m_unsaved->setFixedWidth(m_unsaved->fontMetrics().horizontalAdvance(UnsavedMark) + 8);
    bar.addPermanentWidget(m_unsaved);

    m_zoom = new QToolButton(&bar);
    m_zoom->setObjectName(QStringLiteral("ZoomPart"));
    m_zoom->setAutoRaise(true);
    // A click resets the zoom and leaves the focus where it was; Tab does not stop here.
    m_zoom->setFocusPolicy(Qt::NoFocus);
    m_zoom->setFixedHeight(height);
    m_zoom->setToolTip(QStringLiteral("Zoom: click for 100 %"));
    // Room for the widest text, "6.25 %", so that the bar does not move at each step.
    m_zoom->setMinimumWidth(m_zoom->fontMetrics().horizontalAdvance(QStringLiteral("6.25 %")) + 10);
    bar.addPermanentWidget(m_zoom);
    connect(m_zoom, &QToolButton::clicked, &m_editor, &TLevelEditor::zoomNormal);
    connect(&m_editor, &TLevelEditor::zoomChanged, this, &TStatusParts::showZoom);

    m_savedTimer.setSingleShot(true);
    m_savedTimer.setInterval(SavedNameTime);
    connect(&m_savedTimer, &QTimer::timeout, this, [this] {
        m_savedNames.clear();
        m_saved->clear();
        m_saved->setToolTip(QString());
        m_saved->hide();
    });

    m_document.listen(this, [this](const TDocumentChange& change) {
        switch (change.kind) {
        case TDocumentChange::Kind::Modified:
        case TDocumentChange::Kind::CatalogueModified:
        case TDocumentChange::Kind::Reset:
            showUnsaved();
            break;
        default:
            break;
        }
    });
    refresh();
}

void TStatusParts::refresh()
{
    showUnsaved();
    showZoom(m_editor.state().Zoom);
}

void TStatusParts::showUnsaved()
{
    QStringList unsaved;
    if (m_document.Modified())
        unsaved.append(QStringLiteral("Level unsaved"));
    if (m_document.catalogue().Modified())
        unsaved.append(QStringLiteral("Catalogue unsaved"));
    m_unsaved->setText(unsaved.isEmpty() ? QString() : UnsavedMark);
    m_unsaved->setToolTip(unsaved.join(QLatin1Char('\n')));
}

void TStatusParts::showZoom(TZoom zoom)
{
    m_zoom->setText(zoomPercent(zoom));
}

void TStatusParts::showSaved(const QString& fileName)
{
    const QString name = QFileInfo(ShownName(fileName)).fileName();
    if (!m_savedNames.contains(name))
        m_savedNames.append(name);
    m_saved->setText(QStringLiteral("Saved ") + m_savedNames.join(QStringLiteral(", ")));
    m_saved->setToolTip(ShownName(AbsoluteFileName(fileName)));
    m_saved->show();
    m_savedTimer.start();
}

QString TStatusParts::zoomPercent(TZoom zoom)
{
    return QString::number(zoom.value() * 100) + QStringLiteral(" %");
}

void TStatusParts::followPointer(QWidget* view)
{
    auto* bar = static_cast<QStatusBar*>(parent());
    m_fields = new QLabel(bar);
    m_fields->setObjectName(QStringLiteral("ObjectFields"));
    m_fields->hide();
    bar->insertPermanentWidget(0, m_fields);
    view->installEventFilter(this);
    // A change of the object under a still pointer, or of the schema, shows at once.
    m_document.listen(this, [this](const TDocumentChange& change) {
        if (m_pointerInside && change.kind != TDocumentChange::Kind::Modified &&
            change.kind != TDocumentChange::Kind::CatalogueModified)
            QMetaObject::invokeMethod(this, &TStatusParts::showObjectFields, Qt::QueuedConnection);
    });
}

bool TStatusParts::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseMove || event->type() == QEvent::Enter) {
        m_pointerInside = true;
        // After the editor has taken the movement: the state then holds where the pointer is.
        // Without a schema there is nothing to decode, and a movement posts nothing.
        if (!m_document.paramSchema().isEmpty())
            QMetaObject::invokeMethod(this, &TStatusParts::showObjectFields, Qt::QueuedConnection);
    } else if (event->type() == QEvent::Leave) {
        m_pointerInside = false;
        m_fields->hide();
    }
    return QObject::eventFilter(watched, event);
}

void TStatusParts::showObjectFields()
{
    const TParamSchema& schema = m_document.paramSchema();
    if (!m_pointerInside || schema.isEmpty()) {
        m_fields->hide();
        return;
    }
    const TEditorState& state = m_editor.state();
    const TTileMetrics metrics = UsableMetrics(m_document.tileMetrics());
    const QPoint level(state.ScrollX * metrics.TileWidth + state.PreviewX,
                       state.ScrollY * metrics.TileHeight + state.PreviewY);
    std::vector<int> found;
    m_editor.objectIndex().objectsAt(level, found);
    const TParamTypeSchema* fields = nullptr;
    int object = -1;
    // The object the hit test would take: the first in the list.
    for (int index : found)
        if (index < m_document.ObjectListCount()) {
            object = index;
            fields = schema.forType(m_document.ObjectAt(index).Type);
            break;
        }
    if (!fields) {
        m_fields->hide();
        return;
    }
    const std::int32_t param = m_document.ObjectAt(object).Param;
    QStringList parts;
    for (const TParamField& field : fields->fields)
        parts.append(field.name + QLatin1Char('=') + field.valueText(param));
    m_fields->setText(parts.join(QLatin1Char(' ')));
    m_fields->show();
}
