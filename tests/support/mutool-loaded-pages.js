// Prints one line with a digit for each page of the PDF: 1 where MuPDF loads
// the page, 0 where it cannot. mutool draw stops at the first page it cannot
// load, so the tests read those pages apart (support/ExternalTools.cpp).
//   mutool run mutool-loaded-pages.js FILE [PASSWORD]
var doc = new Document(scriptArgs[0]);
if (doc.needsPassword() && scriptArgs.length > 1)
  doc.authenticatePassword(scriptArgs[1]);
var loaded = "";
for (var i = 0, n = doc.countPages(); i < n; ++i) {
  try {
    doc.loadPage(i);
    loaded += "1";
  } catch (e) {
    loaded += "0";
  }
}
print(loaded);
