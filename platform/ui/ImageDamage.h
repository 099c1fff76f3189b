#pragma once
// Whether a picture file's data is whole, judged before the toolkit decodes
// it: its decoders give grey or garbage rows where the data fails in ways
// they do not refuse.

namespace platform {

// Whether the JPEG in `fd` is whole: decoded (scaled to an eighth) it neither
// fails, nor gives a damage warning, nor runs out of data (but where only its
// end marker is missing). Reads with pread: the descriptor's offset stays.
bool jpegDataIsWhole(int fd);
// Whether the picture data of the PNG in `fd` is whole: one zlib stream that
// ends, its check value right, after exactly the bytes the header's picture
// takes. Reads with pread: the descriptor's offset stays.
bool pngDataIsWhole(int fd);

}  // namespace platform
