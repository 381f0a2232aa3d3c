#include "gzip_member_writer.h"

#include <libdeflate.h>

#include <algorithm>
#include <cstring>

GzipMemberWriter::GzipMemberWriter(ByteSink& out, int level) : m_out(out)
{
    m_compressor = libdeflate_alloc_compressor(level);
    if (!m_compressor) return;
    m_plain.reset(new char[gzipMemberPlainBytes]);
    m_packedCapacity = libdeflate_gzip_compress_bound(m_compressor, gzipMemberPlainBytes);
    m_packed.reset(new char[m_packedCapacity]);
    m_ok = true;
}

GzipMemberWriter::~GzipMemberWriter()
{
    if (m_compressor) libdeflate_free_compressor(m_compressor);
}

void GzipMemberWriter::write(std::string_view bytes)
{
    while (m_ok && !bytes.empty()) {
        const size_t take = std::min(bytes.size(), gzipMemberPlainBytes - m_used);
        std::memcpy(m_plain.get() + m_used, bytes.data(), take);
        m_used += take;
        bytes.remove_prefix(take);
        if (m_used == gzipMemberPlainBytes) writeMember();
    }
}

void GzipMemberWriter::writeMember()
{
    const size_t packed =
        libdeflate_gzip_compress(m_compressor, m_plain.get(), m_used, m_packed.get(), m_packedCapacity);
    if (packed == 0) {
        m_ok = false;
        return;
    }
    m_out.write(std::string_view(m_packed.get(), packed));
    m_used = 0;
    m_wroteMember = true;
}

bool GzipMemberWriter::finish()
{
    if (m_ok && (m_used || !m_wroteMember)) writeMember();
    return m_ok;
}
