#pragma once
// Stored forms written by hand, byte by byte, in the class library's stream
// format, so that a test of the reader does not lean on the project's own
// writer (and the writer's output can be held against them).

#include <cstdint>
#include <string>
#include <string_view>

namespace velvane::test {

class FormBytes {
public:
    FormBytes() : bytes_("TPF0") {}

    // A component: its class and name; its properties follow, then End(),
    // then its children, then End() again.
    FormBytes& Object(std::string_view className, std::string_view name)
    {
        Short(className);
        Short(name);
        return *this;
    }
    // The end of a property list or of a list of children.
    FormBytes& End()
    {
        bytes_ += '\0';
        return *this;
    }
    // The shortest of the three integer kinds that holds the value.
    FormBytes& Int(std::string_view name, std::int32_t value)
    {
        Short(name);
        const int size = value >= -128 && value <= 127 ? 1 : value >= -32768 && value <= 32767 ? 2 : 4;
        bytes_ += static_cast<char>(size == 1 ? 2 : size == 2 ? 3 : 4);
        Little(static_cast<std::uint32_t>(value), size);
        return *this;
    }
    FormBytes& Bool(std::string_view name, bool value)
    {
        Short(name);
        bytes_ += static_cast<char>(value ? 9 : 8);
        return *this;
    }
    FormBytes& Ident(std::string_view name, std::string_view ident)
    {
        Short(name);
        bytes_ += '\x07';
        Short(ident);
        return *this;
    }
    // A short plain-ASCII text.
    FormBytes& Text(std::string_view name, std::string_view text)
    {
        Short(name);
        bytes_ += '\x06';
        Short(text);
        return *this;
    }
    FormBytes& Binary(std::string_view name, std::string_view data)
    {
        Short(name);
        bytes_ += '\x0A';
        Little(static_cast<std::uint32_t>(data.size()), 4);
        bytes_ += data;
        return *this;
    }

    const std::string& Bytes() const { return bytes_; }

private:
    void Short(std::string_view text)
    {
        bytes_ += static_cast<char>(text.size());
        bytes_ += text;
    }
    void Little(std::uint32_t value, int size)
    {
        for (int i = 0; i < size; ++i) bytes_ += static_cast<char>(value >> (8 * i) & 0xFF);
    }

    std::string bytes_;
};

} // namespace velvane::test
