#pragma once

#include <QImage>
#include <QSize>
#include <cstdint>
#include <exception>
#include <functional>
#include <vector>

struct spng_ctx;

// A PNG file written row by row as the rows come (8-bit RGB, no alpha), through libspng: only
// the rows of one call are held, however large the picture. The bytes go to a sink as they are
// compressed.
class TPngWriter
{
public:
    // How hard the rows are compressed: a zlib level (0..9) and libspng's filter choice
    // (SPNG_FILTER_CHOICE_* flags). The defaults, as bench_render measures them: near the
    // fastest on every kind of tiles, and the smallest files.
    struct Settings
    {
        int level = 1;
        int filters = 32; // SPNG_FILTER_CHOICE_UP
    };

    // sink gets each part of the file in order; it throws to fail the write.
    using Sink = std::function<void(const char* data, qsizetype size)>;

    // Throws EWriteError when the size cannot be a PNG picture.
    TPngWriter(QSize size, Sink sink, const Settings& settings);
    TPngWriter(QSize size, Sink sink) : TPngWriter(size, std::move(sink), Settings()) {}
    ~TPngWriter();
    TPngWriter(const TPngWriter&) = delete;
    TPngWriter& operator=(const TPngWriter&) = delete;

    // The next rows of the picture: every row of band (Format_RGB32, the picture's width).
    void writeRows(const QImage& band);
    // After the last row: throws EWriteError when rows are missing.
    void finish();

private:
    [[noreturn]] void fail(int error);

    spng_ctx* m_context = nullptr;
    QSize m_size;
    int m_rowsWritten = 0;
    Sink m_sink;
    std::exception_ptr m_sinkFailure;
    // What the library hands back to the sink callback.
    std::pair<Sink*, std::exception_ptr*> m_stream;
    std::vector<std::uint8_t> m_row;
};
