#include "StatusParts.h"

#include "DocumentChange.h"
#include "FileNames.h"
#include "LevelDocument.h"
#include "LevelEditor.h"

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
