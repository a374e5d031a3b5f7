#include "core/json/JsonWriter.h"

#include <string>

namespace corvane::core {

namespace {

constexpr char HEX_DIGITS[] = "0123456789abcdef";

void appendEscapedUnit(QByteArray& out, char16_t unit)
{
    out.append("\\u");
    for (int shift = 12; shift >= 0; shift -= 4)
        out.append(HEX_DIGITS[(unit >> shift) & 0xF]);
}

void appendUtf8(QByteArray& out, char32_t cp)
{
    if (cp < 0x80) {
        out.append(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.append(static_cast<char>(0xC0 | (cp >> 6)));
        out.append(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.append(static_cast<char>(0xE0 | (cp >> 12)));
        out.append(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.append(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.append(static_cast<char>(0xF0 | (cp >> 18)));
        out.append(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.append(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.append(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

bool isHighSurrogate(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool isLowSurrogate(char16_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

} // namespace

void JsonWriter::beginObject()
{
    beforeValue();
    m_out.append('{');
    m_hasItems.push_back(false);
}

void JsonWriter::endObject()
{
    m_out.append('}');
    m_hasItems.pop_back();
}

void JsonWriter::beginArray()
{
    beforeValue();
    m_out.append('[');
    m_hasItems.push_back(false);
}

void JsonWriter::endArray()
{
    m_out.append(']');
    m_hasItems.pop_back();
}

void JsonWriter::key(std::string_view name)
{
    beforeValue();
    m_out.append('"').append(name.data(), static_cast<qsizetype>(name.size())).append("\":");
    m_afterKey = true;
}

void JsonWriter::value(std::u16string_view text)
{
    beforeValue();
    appendString(m_out, text);
}

void JsonWriter::value(bool flag)
{
    beforeValue();
    m_out.append(flag ? "true" : "false");
}

void JsonWriter::value(int64_t number)
{
    beforeValue();
    m_out.append(QByteArray::number(static_cast<qlonglong>(number)));
}

void JsonWriter::beforeValue()
{
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    if (!m_hasItems.empty()) {
        if (m_hasItems.back())
            m_out.append(',');
        m_hasItems.back() = true;
    }
}

void JsonWriter::appendString(QByteArray& out, std::u16string_view text)
{
    out.append('"');
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        switch (unit) {
        case u'"':
            out.append("\\\"");
            continue;
        case u'\\':
            out.append("\\\\");
            continue;
        case u'\b':
            out.append("\\b");
            continue;
        case u'\f':
            out.append("\\f");
            continue;
        case u'\n':
            out.append("\\n");
            continue;
        case u'\r':
            out.append("\\r");
            continue;
        case u'\t':
            out.append("\\t");
            continue;
        default:
            break;
        }
        if (unit < 0x20) {
            appendEscapedUnit(out, unit);
        } else if (isHighSurrogate(unit) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
            const char32_t cp = 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10)
                + (static_cast<char32_t>(text[i + 1]) - 0xDC00);
            appendUtf8(out, cp);
            ++i;
        } else if (isHighSurrogate(unit) || isLowSurrogate(unit)) {
            appendEscapedUnit(out, unit);
        } else {
            appendUtf8(out, unit);
        }
    }
    out.append('"');
}

} // namespace corvane::core
