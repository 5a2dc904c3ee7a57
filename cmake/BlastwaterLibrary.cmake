# bw_keep_registrations(<target>)
#
# Types describe themselves from static initialisers (BW_DESCRIBE, enumeration descriptions), and
# a type that only authored files create is referenced by no code: a static link would drop its
# object file, and loading would report the type as unknown. This makes every program that links
# <target>, directly or through another library, take the whole archive. Shared and object
# libraries keep every object file already, so for them it does nothing.
include_guard(GLOBAL)

function(bw_keep_registrations target)
  if(NOT TARGET ${target})
    message(FATAL_ERROR "bw_keep_registrations: ${target} is not a target")
  endif()
  get_target_property(aliased ${target} ALIASED_TARGET)
  if(aliased)
    set(target ${aliased})
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "SHARED_LIBRARY" OR type STREQUAL "MODULE_LIBRARY" OR type STREQUAL "OBJECT_LIBRARY")
    return()
  endif()
  if(NOT type STREQUAL "STATIC_LIBRARY")
    message(FATAL_ERROR "bw_keep_registrations: ${target} is a ${type}, not a library")
  endif()
  if(APPLE OR MSVC)
    message(FATAL_ERROR "bw_keep_registrations: add this linker's whole-archive option for ${target}")
  endif()
  # One option, not three: link options are de-duplicated, and a second library's
  # --whole-archive would otherwise vanish. The archive comes again with the libraries, which
  # is harmless: its members are already in.
  target_link_options(${target} INTERFACE
    "SHELL:-Wl,--whole-archive $<TARGET_FILE:${target}> -Wl,--no-whole-archive")
endfunction()
