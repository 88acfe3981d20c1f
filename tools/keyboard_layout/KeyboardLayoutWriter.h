#pragma once
// Turns the keyboard picture's layout table into the keyboard page's layout file: the template
// page with a "light_N" and a "key_N" button for every key of the picture, placed where the key
// is. The table is checked against the key catalogue and the preview's key grid first.

#include <string>
#include <string_view>
#include <vector>

namespace t47::kblayout {

/// Placeholders of the page template.
inline constexpr std::string_view kWidthPlaceholder = "@PICTURE_WIDTH@";
inline constexpr std::string_view kHeightPlaceholder = "@PICTURE_HEIGHT@";
inline constexpr std::string_view kButtonsPlaceholder = "@KEY_BUTTONS@";

/// What is wrong with the layout table (empty when nothing): keys outside the catalogue, keys the
/// catalogue has no key for, keys the preview does not light, keys named twice, keys that overlap
/// or leave the board.
std::vector<std::string> CheckLayout();

/// Picture size in pixels.
int PictureWidth();
int PictureHeight();

/// The picture's buttons as layout XML, each line indented by `indent` spaces.
std::string KeyButtonsXml(int indent);

/// The page layout: `pageTemplate` with its placeholders filled. Empty, with the reason in
/// `error`, when the table has problems or the template lacks a placeholder.
std::string GeneratePage(std::string_view pageTemplate, std::string* error);

} // namespace t47::kblayout
