# The files of src/platform/pdf that damaged/ may use (headers and their
# sources, by name without extension), and that use only each other: the
# line below damaged/'s callers (DEVELOPING.md). Read by the checks of that
# line, at include level (cmake/PdfDamagedBoundary.cmake) and at link level
# (cmake/PdfDamagedLink.cmake, with the objects tests/CMakeLists.txt makes).
set(DAVU_PDF_LOW_LEVEL
  MuContext PdfAppendOutput PdfAppendedUpdate PdfClearStreams PdfDocumentState PdfEncryptedStreams PdfError
  PdfFileSource PdfObjectStreamPacking PdfObjectStreamWriter PdfPageMapCache PdfPageTreeEdits PdfStreamBytes
  PdfTreePages PdfTreeWalk PdfUpdateFaults PdfWriteMending PdfWriteTally)
