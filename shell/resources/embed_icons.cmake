# Writes the icon PNGs as C++ byte arrays: cmake -DOUTPUT=<file.inc> -DICON_DIR=<dir>
# -DSIZES="80;64;..." -P embed_icons.cmake. One array kIconPng<size> per picture.
set(text "// Generated from the PNG files in shell/resources/icons; do not edit.\n")
foreach(size IN LISTS SIZES)
  file(READ "${ICON_DIR}/pellucor-${size}.png" hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n  "
         bytes "${bytes}")
  string(APPEND text "constexpr unsigned char kIconPng${size}[] = {\n  ${bytes}\n};\n")
endforeach()
file(WRITE "${OUTPUT}.tmp" "${text}")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
