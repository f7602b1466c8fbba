/*
 * Draws screen texts. When ScreenArt has a translation for the context and Shift-JIS original, it
 * is drawn through the fonts' UTF-8 path; otherwise the Shift-JIS original is drawn directly, and
 * both paths return the block's height.
 */
#include "screens/ScreenText.h"

#include "screens/ScreenHost.h"

namespace screens {

int DrawScreenText(ScreenArt& art, InterfaceFontId font, std::string_view context,
                   const std::string& sjisText, const TextRect& rect, unsigned format,
                   std::uint32_t argb) {
    if (const std::string* translated = art.Translated(context, sjisText))
        return art.DrawTranslated(*translated, font, rect, format, argb);
    return art.Fonts().Draw(font, sjisText.c_str(), rect, format, argb);
}

int ScreenArt::DrawTranslated(std::string_view utf8, InterfaceFontId font, const TextRect& rect,
                              unsigned format, std::uint32_t argb) {
    return Fonts().DrawUtf8(font, utf8, rect, format, argb);
}

}  // namespace screens
