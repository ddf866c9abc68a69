# cmake -DINPUT=lock.js -DOUTPUT=... -DFORM=legacy|module -P shared-file.cmake
#
# Writes a shared file of the extension in the form FORM loads. The module form takes it as
# it is. The legacy form loads it as a script, whose importers see its top-level `var` and
# `function` declarations: each `export const`, `export function` and `export class` at
# the start of a line becomes one of those. A shared file may import nothing, since the two
# forms import differently.
file(READ ${INPUT} text)
if(text MATCHES "(^|\n)import ")
  message(FATAL_ERROR "${INPUT}: a file shared by both forms imports nothing")
endif()
if(FORM STREQUAL "legacy")
  string(REGEX REPLACE "(^|\n)export const " "\\1var " text "${text}")
  string(REGEX REPLACE "(^|\n)export function " "\\1function " text "${text}")
  string(REGEX REPLACE "(^|\n)export class ([A-Za-z_][A-Za-z0-9_]*)" "\\1var \\2 = class \\2" text "${text}")
  if(text MATCHES "(^|\n)export ")
    message(FATAL_ERROR "${INPUT}: an export the legacy form cannot take")
  endif()
endif()
file(WRITE ${OUTPUT} "${text}")
