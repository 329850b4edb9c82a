// An ogg file through the ogg player plug-in: loaded, played looping for a while, then
// stopped and played again, as the music manager does.
#include "FuzzSupport.h"
#include "framework/audio/VoxApi.h"
#include "../support/OggPageCrc.h"

#include <vector>

extern "C" VoxPlayer* CreateVox();

namespace {

// Gives every whole page its right checksum, so that a mutation reaches the decoder
// instead of being dropped with its page.
void FixPageChecksums(std::vector<uint8_t>& b)
{
    for (size_t at = 0; at + 27 <= b.size(); ++at) {
        if (b[at] != 'O' || b[at + 1] != 'g' || b[at + 2] != 'g' || b[at + 3] != 'S')
            continue;
        const size_t segments = b[at + 26];
        if (at + 27 + segments > b.size())
            return;
        size_t body = 0;
        for (size_t i = 0; i < segments; ++i)
            body += b[at + 27 + i];
        const size_t end = at + 27 + segments + body;
        if (end > b.size())
            return;
        for (size_t i = 22; i < 26; ++i)
            b[at + i] = 0;
        const uint32_t crc = OggPageCrc(b.data() + at, end - at);
        for (size_t i = 0; i < 4; ++i)
            b[at + 22 + i] = static_cast<uint8_t>(crc >> (8 * i));
        at = end - 1;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> bytes(data, data + size);
    FixPageChecksums(bytes);
    WriteFuzzInput("Fuzz.ogg", bytes.data(), bytes.size());
    static VoxPlayer* player = CreateVox();
    const VoxOperations& op = *player->operations;
    op.Unload(player);
    if (!op.Load(player, "Fuzz.ogg"))
        return 0;
    op.SetRepeat(player, 1);
    std::vector<float> stereo(2 * 4096);
    for (int round = 0; round < 2; ++round) {
        op.Play(player);
        for (int block = 0; block < 16; ++block)
            if (op.Render(player, stereo.data(), 4096, 44100) == 0)
                break;
        op.Stop(player);
    }
    return 0;
}
