# One place for the warning set every target of the project uses.
add_library(bw_warnings INTERFACE)
target_compile_options(bw_warnings INTERFACE -Wall -Wextra -Wpedantic)
if(BW_WERROR)
  target_compile_options(bw_warnings INTERFACE -Werror)
endif()
