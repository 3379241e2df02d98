#pragma once
// The Windows fonts that forms and controls name are shown in the Japanese Gothic fonts of the
// system: "ＭＳ ゴシック" (fixed pitch) as Noto Sans Mono CJK JP, the proportional ones as Noto
// Sans CJK JP, which is also the application's font.
namespace Fonts {
void Install();
} // namespace Fonts
