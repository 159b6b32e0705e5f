#pragma once
// icn-thumbnailer INPUT OUTPUT SIZE: a file manager's thumbnail of a palmtop
// icon, as its .thumbnailer entry runs it (%i %o %s).

namespace desktop {

// Exit status 0 written, 1 the icon refused or the picture not written, 2 a
// usage error.
int ThumbnailerMain(int argc, char** argv);

}  // namespace desktop
