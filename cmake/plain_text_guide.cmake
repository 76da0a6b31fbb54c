# The guide a download holds beside the program or the page, as Notepad
# reads it: Notepad before Windows 10 reads a text file as UTF-8 only with
# a byte-order mark, and shows a text without CR LF as one long line.
#
#   tiletune_plain_text_guide(SOURCE OUTPUT WITH_PAGE)
#
# writes SOURCE to OUTPUT with @PROJECT_VERSION@ filled in; the paragraphs
# about the page, between @IF_PAGE@ and @END_IF_PAGE@ lines, stay only when
# WITH_PAGE is true. A change to SOURCE configures the tree again.
string(ASCII 239 187 191 TILETUNE_BOM)
function(tiletune_plain_text_guide source output with_page)
  file(READ ${source} text)
  string(REPLACE "@PROJECT_VERSION@" "${PROJECT_VERSION}" text "${text}")
  if(with_page)
    string(REGEX REPLACE "@(END_)?IF_PAGE@\n" "" text "${text}")
  else()
    string(REGEX REPLACE "@IF_PAGE@\n[^@]*@END_IF_PAGE@\n" "" text "${text}")
  endif()
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${output} "${TILETUNE_BOM}${text}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
endfunction()
