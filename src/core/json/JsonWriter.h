#pragma once

// JsonWriter: writes one compact JSON text with members in the order they are written (QJsonObject
// sorts its keys, which records whose member order carries meaning cannot use).
//
// Strings arrive as UTF-16 and leave as UTF-8. Escapes follow JSON.stringify: `"` and `\`, the
// short forms \b \f \n \r \t, other code units below U+0020 as \u00XX, and a lone surrogate as
// \uXXXX (lower-case hex), so every output is valid UTF-8 and nothing of the text is lost.

#include <QByteArray>

#include <cstdint>
#include <string_view>
#include <vector>

namespace corvane::core {

class JsonWriter
{
public:
    void beginObject();
    void endObject();
    void beginArray();
    void endArray();

    // The name of the next member of the current object (ASCII).
    void key(std::string_view name);

    void value(std::u16string_view text);
    void value(bool flag);
    void value(int64_t number);

    template <typename T> void member(std::string_view name, const T& v)
    {
        key(name);
        value(v);
    }

    const QByteArray& bytes() const { return m_out; }

    // `text` as a JSON string literal, quotes included.
    static void appendString(QByteArray& out, std::u16string_view text);

private:
    void beforeValue();

    QByteArray m_out;
    std::vector<bool> m_hasItems; // one per open object or array
    bool m_afterKey = false;
};

} // namespace corvane::core
