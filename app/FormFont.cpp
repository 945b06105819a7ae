/*
 * Builds the forms' font: an 11-pixel sans serif, Liberation Sans preferred.
 */
#include "FormFont.h"

QFont formFont()
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    return font;
}
