// The launcher's parameter text: splitting any text ends, and a quoted argument splits back into
// exactly that argument, also among others.
#include "FuzzFiles.h"
#include "Shell.h"

#include <QStringList>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Read as UTF-16, so that every character, blanks of all kinds included, can turn up.
    const QString text(reinterpret_cast<const QChar*>(data), qsizetype(size / 2));
    const QStringList words = splitParameters(text);

    FUZZ_CHECK(splitParameters(quoteParameter(text)) == QStringList{text});
    QStringList quoted;
    for (const QString& word : words)
        quoted.append(quoteParameter(word));
    FUZZ_CHECK(splitParameters(quoted.join(QLatin1Char(' '))) == words);
    return 0;
}
