# AUTOMOC's build step depends only on the headers it saw the last time it
# ran, so a newly globbed header with Q_OBJECT gets no moc output and the next
# incremental link misses its meta-object symbols. When the glob that feeds a
# target changes, drop the target's autogen timestamp: the next build runs moc
# over the whole list again.
#
#   quillory_automoc_follows_glob(<target> <globbed files>...)
#
# Call it after the target exists, in the directory that creates it; the glob
# must use CONFIGURE_DEPENDS so that adding a file re-runs this.
function(quillory_automoc_follows_glob target)
  set(files ${ARGN})
  list(SORT files)
  string(SHA256 digest "${files}")
  get_target_property(binary_dir ${target} BINARY_DIR)
  set(record "${binary_dir}/${target}_autogen_glob.sha256")
  set(previous "")
  if(EXISTS "${record}")
    file(READ "${record}" previous)
  endif()
  if(NOT previous STREQUAL digest)
    file(REMOVE "${binary_dir}/${target}_autogen/timestamp")
    file(WRITE "${record}" "${digest}")
  endif()
endfunction()
