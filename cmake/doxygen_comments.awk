# Reads a public header as the API reference should, without the headers
# changing their plain comments:
# - the comment that opens the file describes the file;
# - a comment on lines of its own, among declarations (not in a function's
#   body), documents what follows it: "//" is read as "///" and "/*" as "/**".
#   When it stands over a run of one-line declarations, the run, up to the
#   next blank line or comment, becomes a member group, which doxygen
#   (DISTRIBUTE_GROUP_DOC) documents with that one comment;
# - a comment after a declaration, on its line, documents that declaration.
function close_group() { if (grouped) { print "///@}"; grouped = 0 } }
function scope() { return depth == 0 ? "decl" : kinds[depth] }
function braces(text,    line) {  # sets opens and closes for one line of code
  line = text
  gsub(/"([^"\\]|\\.)*"/, "", line); gsub(/'([^'\\]|\\.)*'/, "", line); sub(/\/\/.*/, "", line)
  opens = gsub(/\{/, "{", line); closes = gsub(/\}/, "}", line)
}
function flush_comment(group) {
  if (pending == "") return
  if (group) { print "///@{"; grouped = 1 }
  printf "%s", pending
  pending = ""
}
BEGIN { opening = 1; depth = 0; pending = "" }
opening && /^\/\/ / {
  sub(/^\/\//, "///")
  if (!file_done) { print "/// \\file"; file_done = 1 }
  print
  next
}
opening && /^\/\* / {
  sub(/^\/\*/, "/**")
  if (!file_done) { sub(/^\/\*\*/, "/** \\file\n *"); file_done = 1 }
  print
  next
}
opening && /^ \*/ { print; next }
{ opening = 0 }
in_comment { if (/\*\//) in_comment = 0; pending = pending $0 "\n"; next }
# A comment of its own among declarations: held until the line it documents.
scope() != "code" && (/^[ \t]*\/\/([^\/]|$)/ || /^[ \t]*\/\/\/([^<]|$)/ || /^[ \t]*\/\*[ \t*]/) {
  if (pending == "") close_group()
  if (/^[ \t]*\/\*/) { if (!/^[ \t]*\/\*\*/) sub(/\/\*/, "/**"); if (!/\*\//) in_comment = 1 }
  else if (!/^[ \t]*\/\/\//) sub(/\/\//, "///")
  pending = pending $0 "\n"
  next
}
{
  braces($0)
  if (/^[ \t]*$/ || /^[ \t]*(public|private|protected):/ || (closes > opens && scope() != "code")) {
    flush_comment(0); close_group()
  } else if (pending != "") {
    # One-line declarations are grouped under the comment; a definition
    # that opens a body or a scope takes the comment alone.
    flush_comment(scope() == "decl" && opens <= closes)
  }
  # A comment after a declaration documents that declaration.
  if (scope() != "code" && /[;,{][ \t]+\/\/ /) sub(/[ \t]+\/\/ /, " ///< ")
  print
  for (i = 0; i < opens; i++) {
    depth++
    if ($0 ~ /^[ \t]*enum([ \t]|$)/) kinds[depth] = "enum"
    else if ($0 ~ /^[ \t]*((namespace|class|struct|union)([ \t]|$)|extern "C")/) kinds[depth] = "decl"
    else kinds[depth] = "code"
  }
  for (i = 0; i < closes; i++) if (depth > 0) depth--
  next
}
END { flush_comment(0); close_group() }
