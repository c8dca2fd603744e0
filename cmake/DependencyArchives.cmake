# Where Debian ships a dependency's archive as well, the programs link the archive: each shared
# library costs every launch its own mappings and a place in every later symbol lookup, the
# graphics driver's loading included (the player's first frame came 3-4 ms sooner). zlib and
# expat stay shared, as the graphics driver loads them anyway. The paths are set before the find
# modules run, which then take them; an archive's own dependencies are added to its target.
find_library(PNG_LIBRARY_RELEASE NAMES libpng16.a png16 REQUIRED)
find_library(JPEG_LIBRARY_RELEASE NAMES libjpeg.a jpeg REQUIRED)
find_library(FREETYPE_LIBRARY_RELEASE NAMES libfreetype.a freetype REQUIRED)
find_library(Fontconfig_LIBRARY NAMES libfontconfig.a fontconfig REQUIRED)
find_library(OPENGL_glu_LIBRARY NAMES libGLU.a GLU REQUIRED)
find_library(TRELM_BROTLIDEC_LIBRARY NAMES libbrotlidec.a brotlidec REQUIRED)
find_library(TRELM_BROTLICOMMON_LIBRARY NAMES libbrotlicommon.a brotlicommon REQUIRED)
find_library(TRELM_EXPAT_LIBRARY expat REQUIRED)
# ICU's common library with its data, the collector and nettle: each a shared library nothing
# else in the process loads. (Plain variables: FindICU takes them over its own cached finds.)
find_library(TRELM_ICU_UC_LIBRARY NAMES libicuuc.a icuuc REQUIRED)
find_library(TRELM_ICU_DATA_LIBRARY NAMES libicudata.a icudata REQUIRED)
set(ICU_UC_LIBRARY_RELEASE ${TRELM_ICU_UC_LIBRARY})
set(ICU_DATA_LIBRARY_RELEASE ${TRELM_ICU_DATA_LIBRARY})
find_library(TRELM_GC_LIBRARY NAMES libgc.a gc REQUIRED)
find_library(TRELM_NETTLE_LIBRARY NAMES libnettle.a nettle REQUIRED)

find_package(PNG REQUIRED)
find_package(Freetype REQUIRED)
find_package(Fontconfig REQUIRED)
if(FREETYPE_LIBRARY_RELEASE MATCHES "\\.a$")
  set_property(TARGET Freetype::Freetype APPEND PROPERTY INTERFACE_LINK_LIBRARIES
    PNG::PNG ${TRELM_BROTLIDEC_LIBRARY} ${TRELM_BROTLICOMMON_LIBRARY})
endif()
if(Fontconfig_LIBRARY MATCHES "\\.a$")
  set_property(TARGET Fontconfig::Fontconfig APPEND PROPERTY INTERFACE_LINK_LIBRARIES Freetype::Freetype ${TRELM_EXPAT_LIBRARY})
endif()

find_package(ICU REQUIRED COMPONENTS uc data)
if(ICU_UC_LIBRARY_RELEASE MATCHES "\\.a$")
  set_property(TARGET ICU::uc APPEND PROPERTY INTERFACE_LINK_LIBRARIES ICU::data ${CMAKE_DL_LIBS} Threads::Threads)
endif()
