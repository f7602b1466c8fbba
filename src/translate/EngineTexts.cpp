#include "translate/EngineTexts.h"

#include <algorithm>
#include <iterator>

#include "translate/Contexts.h"
#include "translate/Translation.h"

namespace translate {

namespace {

constexpr EngineText kTexts[] = {
    // screens/ConfirmBox.cpp: the yes/no box over any screen.
    {"本当に終了しますか？", "confirmation box: quit the game?"},
    {"タイトルに戻りますか？", "confirmation box: end the story and return to the title?"},

    // screens/SaveLoadScreen.cpp: the slots, the overwrite question and the
    // tooltip of the overwrite toggle; save/SaveSlots.cpp makes the date.
    {"-- NO DATA --", "save and load screen: a cell without a usable save"},
    {"上書きセーブしますか？", "save screen: question before a save replaces an older one"},
    {"セーブ時に上書き確認をします。",
     "save screen: tooltip of the overwrite toggle while the question is on"},
    {"セーブ時に上書き確認を行いません。",
     "save screen: tooltip of the overwrite toggle while the question is off"},
    {"日", "save and load screen: weekday in a save's date, \"2024/05/05(日)\": Sunday"},
    {"月", "save and load screen: weekday in a save's date: Monday"},
    {"火", "save and load screen: weekday in a save's date: Tuesday"},
    {"水", "save and load screen: weekday in a save's date: Wednesday"},
    {"木", "save and load screen: weekday in a save's date: Thursday"},
    {"金", "save and load screen: weekday in a save's date: Friday"},
    {"土", "save and load screen: weekday in a save's date: Saturday"},

    // screens/ConfigScreen.cpp: the rows of the first tab, then their
    // buttons.
    {"ウィンドウモード/フルスクリーンの切り替え", "configuration, first tab: row of the display"},
    {"テキスト表示スピード", "configuration, first tab: row of the text speed"},
    {"テキストスタイル", "configuration, first tab: row of the text style"},
    {"オートクリックスピード", "configuration, first tab: row of the auto mode's speed"},
    {"未読テキストのスキップ", "configuration, first tab: row of skipping unread text"},
    {"選択肢が来たときのオートクリックの設定",
     "configuration, first tab: row of whether auto mode goes on at a choice"},
    {"選択肢が来たときのスキップの設定",
     "configuration, first tab: row of whether skip mode goes on at a choice"},
    {"エフェクトスピード", "configuration, first tab: row of the screen effects' speed"},
    {"ウィンドウモード", "configuration: button of the display row, in a window"},
    {"フルスクリーン", "configuration: button of the display row, full screen"},
    {"装飾なし", "configuration: button of the text style row, plain"},
    {"ドロップシャドウ", "configuration: button of the text style row, drop shadow"},
    {"縁取り", "configuration: button of the text style row, outlined"},
    {"スキップ解除", "configuration: button of the unread text row, skip stops"},
    {"未読でもスキップ", "configuration: button of the unread text row, skip goes on"},
    {"解除", "configuration: button of the choice rows, the mode stops"},
    {"継続", "configuration: button of the choice rows, the mode goes on"},
    {"なし", "configuration: button of the effect speed row, no effects"},
    {"通常", "configuration: button of the effect speed row, normal"},
    {"高速", "configuration: button of the effect speed row, fast"},

    // screens/ConfigScreen.cpp: the rows of the second tab and the first
    // button of each, before the steps 1 to 8.
    {"ＢＧＭ音量", "configuration, second tab: row of the music volume"},
    {"ＳＥ音量", "configuration, second tab: row of the sound effects' volume"},
    {"ボイス音量", "configuration, second tab: row of the voices' volume"},
    {"ＯＦＦ", "configuration, second tab: button of a volume row, silent"},

};

}  // namespace

std::span<const EngineText> EngineTexts() {
    return kTexts;
}

const std::string* FindEngineText(const Translation& translation, std::string_view original) {
    const bool listed = std::any_of(std::begin(kTexts), std::end(kTexts),
                                    [&](const EngineText& t) { return t.original == original; });
    return listed ? translation.Find(kEngineContext, original) : nullptr;
}

}  // namespace translate
