/*
 * Opens each of five dialogs and walks every label, radio button and check box in it, measuring
 * its caption with the widget's own font metrics plus any indicator and gap, and checking that the
 * result fits the contents rectangle less any label margin. It then places that text rectangle,
 * vertically centred, in the parent's coordinates and reports any visible sibling later in the
 * parent's child list that overlaps it. Every fault in a dialog is gathered into one failure
 * message, and a dialog with no captions fails. The test runs inside the program's own Application
 * object rather than the one QTEST_MAIN would make.
 */
#include "AboutForm.h"
#include "Application.h"
#include "Edit.h"
#include "OptionsForm.h"
#include "Prop.h"
#include "TestForm.h"

#include <QCheckBox>
#include <QFontInfo>
#include <QLabel>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The room a radio button's or check box's indicator and its gap take before the caption.
int indicatorRoom(QWidget* widget)
{
    // Anything that is not a QRadioButton is measured with the check box metrics.
    const bool radio = qobject_cast<QRadioButton*>(widget);
    QStyleOptionButton option;
    option.initFrom(widget);
    QStyle* style = widget->style();
    // The indicator width plus the gap before the text; for example, a 13-pixel indicator with a
    // 4-pixel spacing gives 17 pixels before the caption starts.
    return style->pixelMetric(radio ? QStyle::PM_ExclusiveIndicatorWidth
                                    : QStyle::PM_IndicatorWidth,
                              &option, widget) +
           style->pixelMetric(radio ? QStyle::PM_RadioButtonLabelSpacing
                                    : QStyle::PM_CheckBoxLabelSpacing,
                              &option, widget);
}

// The caption of a label, radio button or check box, or nothing for any other widget.
std::optional<QString> caption(QWidget* widget)
{
    if (auto* label = qobject_cast<QLabel*>(widget))
        return label->text();
    // Both button types derive from QAbstractButton, and this check is what makes the static_cast
    // below correct.
    if (qobject_cast<QRadioButton*>(widget) || qobject_cast<QCheckBox*>(widget))
        return static_cast<QAbstractButton*>(widget)->text();
    return std::nullopt;
}

} // namespace

// Every caption of every dialog shows whole with the font in use: it fits its control, and no
// control stacked above it covers any of it.
class TestCaptions : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    std::unique_ptr<QDialog> makeDialog(const QString& name)
    {
        // Maps each data row's title to a new dialog; any name not matched here gets the About
        // dialog.
        if (name == QLatin1String("Add/Edit Object Info"))
            return std::make_unique<TEditObjectForm>();
        if (name == QLatin1String("Object Properties"))
            return std::make_unique<TObjectProp>();
        if (name == QLatin1String("Options"))
            return std::make_unique<TOptions>();
        // Test Level is given an INI path inside the test's temporary directory.
        if (name == QLatin1String("Test Level"))
            return std::make_unique<TTestLevelForm>(nullptr,
                                                    m_dir.filePath(QStringLiteral("ordelin.INI")));
        return std::make_unique<TAbout>();
    }

private slots:
    void captionsShowWhole_data()
    {
        QTest::addColumn<QString>("dialog");
        for (const char* title :
             {"Add/Edit Object Info", "Object Properties", "Options", "Test Level", "About"})
            QTest::newRow(title) << QString::fromLatin1(title);
    }
    void captionsShowWhole()
    {
        QFETCH(QString, dialog);
        const std::unique_ptr<QDialog> form = makeDialog(dialog);
        // The run with a fallback font names the family it must be drawn with.
        if (const QString family = qEnvironmentVariable("ORDELIN_EXPECTED_FONT"); !family.isEmpty())
            QCOMPARE(QFontInfo(form->font()).family(), family);
        // The dialog is shown and exposed before measuring, so the child geometries the checks
        // read are laid out.
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        int captions = 0;
        QStringList faults;
        for (QWidget* widget : form->findChildren<QWidget*>()) {
            const std::optional<QString> text = caption(widget);
            // Widgets that are not captions, and empty captions, are neither measured nor counted.
            if (!text || text->isEmpty())
                continue;
            ++captions;
            const QFontMetrics metrics = widget->fontMetrics();
            auto* label = qobject_cast<QLabel*>(widget);
            // A label's text starts at its contents rectangle; a button's text starts only after
            // its indicator and gap.
            const int indicator = label ? 0 : indicatorRoom(widget);
            const int margin = label ? label->margin() : 0;
            const QRect room = widget->contentsRect().adjusted(margin, margin, -margin, -margin);
            // For example, a check box whose caption is 80 pixels wide with a 17-pixel indicator
            // room needs 97 pixels of room width.
            const int width = indicator + metrics.horizontalAdvance(*text);
            if (width > room.width() || metrics.height() > room.height())
                faults.append(QStringLiteral("\"%1\" needs %2 x %3 pixels, has %4 x %5")
                                  .arg(*text)
                                  .arg(width)
                                  .arg(metrics.height())
                                  .arg(room.width())
                                  .arg(room.height()));

            // The text, vertically centred as the style draws it, in the parent's coordinates.
            const QRect drawn(widget->mapToParent(room.topLeft()) +
                                  QPoint(0, (room.height() - metrics.height()) / 2),
                              QSize(width, metrics.height()));
            const QObjectList& siblings = widget->parentWidget()->children();
            // Only siblings after this widget in the child list are checked, since under Qt's
            // default stacking those are drawn on top of it.
            for (qsizetype i = siblings.indexOf(widget) + 1; i < siblings.size(); ++i) {
                auto* above = qobject_cast<QWidget*>(siblings[i]);
                if (above && above->isVisible() && above->geometry().intersects(drawn))
                    faults.append(QStringLiteral("\"%1\" is covered by a %2 at %3, %4")
                                      .arg(*text, above->metaObject()->className())
                                      .arg(above->x())
                                      .arg(above->y()));
            }
        }
        // Without this, a dialog whose captions were never found would pass with no faults.
        QVERIFY(captions > 0);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
    }
};

int main(int argc, char* argv[])
{
    Application app(argc, argv);
    TestCaptions test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_captions.moc"
