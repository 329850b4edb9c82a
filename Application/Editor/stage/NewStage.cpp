/*
 * Builds a new stage in a separate object, from a template file or from defaults, and then gives
 * it the requested palettes. BuildNewStage runs the steps in order: check the palette file, load
 * or reset the stage, apply the palette choice, validate. Each failure goes through one local
 * helper that reports it and yields false, and `out` is fit for use only after true.
 */
#include "stage/NewStage.h"

#include "data/StageLoader.h"
#include "framework/MessageBox.h"
#include "framework/Path.h"
#include "framework/ShiftJis.h"

namespace {

template <typename T>
void OneDefault(CheckedVector<T>& list)
{
    list.clear();
    list.push_back(T());
}

// The common list copied, entry 0 the default and every other entry inheriting from the
// common entry at its own position by the project's defaults for a new stage entry.
template <typename T>
void CopyInheriting(CheckedVector<T>& list, const CheckedVector<T>& common, const cPrjOption& options, int32_t type)
{
    list = common;
    // An empty common list still yields one entry, so that list[0] exists.
    if (list.empty())
        list.push_back(T());
    list[0] = T();
    const int32_t kind = options.m_nSource[cPrjOption::kSituationStage][type];
    // Starts at 1 because entry 0 stays a plain default that inherits from nothing.
    for (size_t i = 1; i < list.size(); ++i)
        SetInherit(&list[i], type, kind, static_cast<int32_t>(i), options.m_bbInherit[cPrjOption::kSituationStage][type]);
}

} // namespace

bool ApplyNewStagePalette(cStage& stage, const NewStageRequest& request, const cPalette& common,
                          const cPrjOption& options)
{
    switch (request.paletteChoice) {
    case kNewPaletteEmpty:
        OneDefault(stage.m_PaletteBlocks);
        OneDefault(stage.m_PaletteCharas);
        OneDefault(stage.m_PaletteItems);
        return true;
    case kNewPaletteCommon:
        CopyInheriting(stage.m_PaletteBlocks, common.m_Blocks, options, kInheritTypeBlock);
        CopyInheriting(stage.m_PaletteCharas, common.m_Charas, options, kInheritTypeChara);
        CopyInheriting(stage.m_PaletteItems, common.m_Items, options, kInheritTypeItem);
        return true;
    case kNewPaletteFile: return stage.LoadPaletteFile(request.paletteFile.c_str(), 0);
    // The template choice lands here and keeps the palettes the stage already has, as does an
    // unknown value.
    default: return true;
    }
}

bool BuildNewStage(const NewStageRequest& request, const cPalette& common, const cPrjOption& options,
                   cThread& loader, cStage& out, IProgressHost* progress)
{
    // On success the destructor closes the notice when the function returns.
    cProgressNotice notice(progress, Utf8ToSjis("ステージを作成しています...").c_str(),
                           Utf8ToSjis("ステージの新規作成").c_str());
    // A failure closes the notice before its box.
    auto fail = [&notice](const std::string& sjisPath, const char* before, const char* after) {
        notice.Close();
        // The stored path is Shift-JIS and the literals are UTF-8, so they are joined as UTF-8 and
        // converted together. Passing the text through %s keeps a percent sign in a path from
        // being read as a format.
        ErrMesBoxF("%s", Utf8ToSjis(before + SjisToUtf8(sjisPath) + after).c_str());
        return false;
    };
    // No path, or a folder, names no stage palette file either.
    if (request.paletteChoice == kNewPaletteFile &&
        (request.paletteFile.empty() || !IsRegularFile(ResolvePath(request.paletteFile))))
        return fail(request.paletteFile, "ステージパレットファイル ", " が見つかりません！");
    if (!request.templatePath.empty()) {
        // The template must come before the palettes, because loading it fills the stage's own
        // palette lists.
        if (!LoadStageFile(out, loader, request.templatePath, 1, nullptr))
            return fail(request.templatePath, "ステージファイル ", " が見つかりません！");
    } else {
        out.Reset();
        out.Validate();
    }
    if (!ApplyNewStagePalette(out, request, common, options))
        return fail(request.paletteFile, "ステージパレットファイル ", " の読み込みに失敗しました！");
    // Validated again because the palettes may have been replaced since the stage was loaded or
    // reset.
    out.Validate();
    return true;
}
