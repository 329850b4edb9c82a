/*
 * Loads four surfaces for each sword type, two from its left and right bitmaps and two more from
 * the same files with the matching first surface passed along.
 */
#include "globals/GameGlobals.h"
#include "play/StageResources.h"

void LoadSwordImages()
{
    // "ソード %s 読み込み失敗！"
    static const char* const kFailure =
        "\x83\x5C\x81\x5B\x83\x68 %s \x93\xC7\x82\xDD\x8D\x9E\x82\xDD\x8E\xB8\x94\x73\x81\x49";
    const size_t entries = Database.m_SwordTypes.size();
    // Sized before the loop, because the loop passes on pointers to elements.
    ResizePictureSet(SwordImages, 4 * entries);
    for (size_t n = 0; n < entries; ++n) {
        const cEdSwordType& type = Database.m_SwordTypes[n];
        const std::string* files[2] = {&type.m_strBmpLeft, &type.m_strBmpRight};
        for (size_t picture = 0; picture < 2; ++picture) {
            LoadPictureSurface(SwordImages, 4 * n + picture, *files[picture], 1, 0, kFailure);
            // Type 2 owns entries 8 to 11; entry 10 gets the left bitmap again, with entry 8.
            LoadPictureSurface(SwordImages, 4 * n + 2 + picture, *files[picture], 1, 0, kFailure,
                                &SwordImages.surfaces[4 * n + picture]);
        }
    }
}
