# Turns an asset of the report page into a header: its text as a raw string
# and the SHA-256 hash that the page's Content-Security-Policy gives for it
# ("sha256-" and the base64 of the digest), so that a change to the asset is
# one edit. Usage: cmake -DASSET=file -DHEADER=out.h -DNAME=PAGE_STYLE -P embed_asset.cmake
file(READ "${ASSET}" text)
set(delimiter "morvanti_asset")
string(FIND "${text}" ")${delimiter}\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "${ASSET} holds the raw string delimiter )${delimiter}\"")
endif()

string(SHA256 hex "${text}")
set(alphabet "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/")
set(base64 "")
# 32 bytes: ten groups of three give four characters each, the last two bytes
# three characters and one '='.
foreach(at RANGE 0 60 6)
  if(at LESS 60)
    string(SUBSTRING "${hex}" ${at} 6 group)
    math(EXPR bits "0x${group}")
    set(count 4)
  else()
    string(SUBSTRING "${hex}" ${at} 4 group)
    math(EXPR bits "0x${group} << 8")
    set(count 3)
  endif()
  foreach(shift 18 12 6 0)
    if(count GREATER 0)
      math(EXPR index "(${bits} >> ${shift}) & 63")
      string(SUBSTRING "${alphabet}" ${index} 1 character)
      string(APPEND base64 "${character}")
      math(EXPR count "${count} - 1")
    endif()
  endforeach()
endforeach()
string(APPEND base64 "=")

get_filename_component(asset_name "${ASSET}" NAME)
file(WRITE "${HEADER}.new"
     "#pragma once\n\n// Made by the build from src/report/assets/${asset_name}; edit that file instead.\n"
     "#include <string_view>\n\nnamespace morvanti {\n\n"
     "inline constexpr std::string_view ${NAME} = R\"${delimiter}(${text})${delimiter}\";\n"
     "inline constexpr std::string_view ${NAME}_HASH = \"sha256-${base64}\";\n\n}  // namespace morvanti\n")
file(COPY_FILE "${HEADER}.new" "${HEADER}" ONLY_IF_DIFFERENT)
file(REMOVE "${HEADER}.new")
