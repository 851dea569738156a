// Replies of a mail server made of any bytes, in any number of pieces: the
// code read is the one of the last coded line, 0 to 999, its line whole and
// without a line break; pieces without a coded line change nothing.

#include "platform/net/SmtpReply.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/fuzz/FuzzInput.h"

#include <cstdint>

using namespace velvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    test::FuzzInput input(data, size);
    net::TSmtpReply reply;
    for (std::string piece = input.Text(); !piece.empty(); piece = input.Text()) {
        const net::TSmtpReply before = reply;
        net::TakeSmtpReply(piece, reply);
        FUZZ_CHECK(reply.Code >= 0 && reply.Code <= 999);
        FUZZ_CHECK(reply.Text.find('\n') == std::string::npos);
        if (reply.Text != before.Text) {
            FUZZ_CHECK(reply.Text.size() >= 3 && std::stoi(reply.Text.substr(0, 3)) == reply.Code);
            FUZZ_CHECK(piece.find(reply.Text) != std::string::npos);
        } else {
            FUZZ_CHECK(reply.Code == before.Code);
        }
    }
    return 0;
}
