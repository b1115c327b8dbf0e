// The one translation unit that holds stb_image's decoder. Only the formats the application
// accepts are compiled in, so no other decoder can be reached by a file that claims to be one.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_FAILURE_USERMSG
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#include <stb/stb_image.h>
