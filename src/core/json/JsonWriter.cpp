/*
 * Writes compact JSON as UTF-8 straight into m_out, with beforeValue placing the commas.
 * m_hasItems holds one flag per open object or array, and m_afterKey marks a key that waits for
 * its value. Begin and end calls must be balanced and come in document order, since the output
 * follows the calls directly.
 */
#include "core/json/JsonWriter.h"

#include "engine/unicode/Utf.h"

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
    // The name is written without escaping, so it must contain nothing that JSON would escape.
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
    // For an object with members a and b: key a sets the item flag without a comma, its value
    // returns here, and key b finds the flag set and writes the comma.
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
        const unicode::CodePoint cp = unicode::codePointAt(text, i);
        if (unit < 0x20 || unicode::isSurrogate(cp.value))
            appendEscapedUnit(out, unit);
        else
            unicode::appendUtf8(out, cp.value);
        // A pair takes two units, so its second half is skipped here.
        i += cp.units - 1;
    }
    out.append('"');
}

} // namespace corvane::core
