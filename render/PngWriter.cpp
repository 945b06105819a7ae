/*
 * Streams a picture into libspng one row at a time. The constructor sets up a progressive encoder
 * whose output goes through writeToSink to the caller's sink. writeRows turns each RGB32 row into
 * packed RGB bytes and feeds it to the encoder, and finish checks that every row came. When the
 * sink throws, its exception is parked in m_sinkFailure, and fail rethrows it ahead of the
 * library's own error code.
 */
#include "PngWriter.h"

#include "Error.h"

#include <spng.h>

namespace {

int writeToSink(spng_ctx*, void* user, void* data, size_t length)
{
    // user is m_stream, which pairs the sink with the slot for its exception; the writer cannot be
    // copied, so these pointers into it stay put.
    auto* sink = static_cast<std::pair<TPngWriter::Sink*, std::exception_ptr*>*>(user);
    // Nothing may be thrown through the library's frames.
    try {
        (*sink->first)(static_cast<const char*>(data), qsizetype(length));
        return 0;
    } catch (...) {
        *sink->second = std::current_exception();
        return SPNG_IO_ERROR;
    }
}

} // namespace

TPngWriter::TPngWriter(QSize size, Sink sink, const Settings& settings)
    : m_size(size), m_sink(std::move(sink))
{
    if (size.width() <= 0 || size.height() <= 0)
        throw EWriteError(QStringLiteral("A PNG picture of %1 x %2 pixels cannot be written")
                              .arg(size.width())
                              .arg(size.height()));
    m_context = spng_ctx_new(SPNG_CTX_ENCODER);
    if (!m_context)
        throw std::bad_alloc();
    m_stream = {&m_sink, &m_sinkFailure};
    spng_ihdr header{};
    header.width = std::uint32_t(size.width());
    header.height = std::uint32_t(size.height());
    header.bit_depth = 8;
    header.color_type = SPNG_COLOR_TYPE_TRUECOLOR;
    // Each setup step runs only if the ones before it succeeded, so the first error code is the
    // one reported.
    int error = spng_set_png_stream(m_context, writeToSink, &m_stream);
    if (!error)
        error = spng_set_ihdr(m_context, &header);
    if (!error)
        error = spng_set_option(m_context, SPNG_IMG_COMPRESSION_LEVEL, settings.level);
    if (!error)
        error = spng_set_option(m_context, SPNG_FILTER_CHOICE, settings.filters);
    if (!error)
        error = spng_encode_image(m_context, nullptr, 0, SPNG_FMT_PNG,
                                  SPNG_ENCODE_PROGRESSIVE | SPNG_ENCODE_FINALIZE);
    // The context is freed here because the destructor never runs when the constructor throws.
    if (error) {
        spng_ctx_free(m_context);
        m_context = nullptr;
        fail(error);
    }
    m_row.resize(std::size_t(size.width()) * 3);
}

TPngWriter::~TPngWriter()
{
    spng_ctx_free(m_context);
}

void TPngWriter::writeRows(const QImage& band)
{
    if (band.isNull())
        return;
    if (band.width() != m_size.width() || band.format() != QImage::Format_RGB32 ||
        m_rowsWritten + band.height() > m_size.height())
        throw EWriteError(QStringLiteral("The rows do not fit the PNG picture"));
    for (int y = 0; y < band.height(); ++y) {
        const auto* in = reinterpret_cast<const std::uint32_t*>(band.constScanLine(y));
        std::uint8_t* out = m_row.data();
        for (int x = 0; x < m_size.width(); ++x, out += 3) {
            const std::uint32_t pixel = in[x];
            // Format_RGB32 holds 0xffRRGGBB: the alpha byte is dropped, and red, green and blue
            // are written in that order.
            out[0] = std::uint8_t(pixel >> 16);
            out[1] = std::uint8_t(pixel >> 8);
            out[2] = std::uint8_t(pixel);
        }
        const int error = spng_encode_row(m_context, m_row.data(), m_row.size());
        ++m_rowsWritten;
        // The last row ends the picture, which the library reports as the end of the image.
        if (error && !(error == SPNG_EOI && m_rowsWritten == m_size.height()))
            fail(error);
    }
}

void TPngWriter::finish()
{
    // Only the count is checked here; writeRows already refused any rows beyond the height.
    if (m_rowsWritten != m_size.height())
        throw EWriteError(QStringLiteral("The PNG picture lacks %1 of its rows")
                              .arg(m_size.height() - m_rowsWritten));
}

void TPngWriter::fail(int error)
{
    // A sink failure reaches the library only as SPNG_IO_ERROR, so the sink's own exception is
    // rethrown in its place.
    if (m_sinkFailure)
        std::rethrow_exception(m_sinkFailure);
    throw EWriteError(QStringLiteral("Cannot write the PNG picture: %1")
                          .arg(QString::fromUtf8(spng_strerror(error))));
}
