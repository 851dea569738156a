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
    // A component's class and name; then its properties, End(), its
    // children, End().
    FormBytes& Object(std::string_view className, std::string_view name) { return Short(className).Short(name); }
    FormBytes& End() { return Raw("", 1); }
    // The shortest integer kind that holds the value.
    FormBytes& Int(std::string_view name, std::int32_t v)
    {
        const int size = v >= -128 && v <= 127 ? 1 : v >= -32768 && v <= 32767 ? 2 : 4;
        return Short(name).Raw(size == 1 ? "\x02" : size == 2 ? "\x03" : "\x04", 1).Little(static_cast<std::uint32_t>(v), size);
    }
    FormBytes& Bool(std::string_view name, bool v) { return Short(name).Raw(v ? "\x09" : "\x08", 1); }
    FormBytes& Ident(std::string_view name, std::string_view ident) { return Short(name).Raw("\x07", 1).Short(ident); }
    FormBytes& Text(std::string_view name, std::string_view text) { return Short(name).Raw("\x06", 1).Short(text); }
    FormBytes& Binary(std::string_view name, std::string_view data)
    {
        return Short(name).Raw("\x0A", 1).Little(static_cast<std::uint32_t>(data.size()), 4).Raw(data.data(), data.size());
    }

    const std::string& Bytes() const { return bytes_; }

private:
    FormBytes& Raw(const char* data, std::size_t size) { return bytes_.append(data, size), *this; }
    FormBytes& Short(std::string_view text) { return bytes_ += static_cast<char>(text.size()), Raw(text.data(), text.size()); }
    FormBytes& Little(std::uint32_t v, int size)
    {
        for (int i = 0; i < size; ++i) bytes_ += static_cast<char>(v >> (8 * i) & 0xFF);
        return *this;
    }

    std::string bytes_ = "TPF0";
};

} // namespace velvane::test
