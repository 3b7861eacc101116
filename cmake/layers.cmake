# The library stack, checked when the project is configured.
#
# Every library (one folder) has a level. A library links, and includes
# (#include "folder/..."), only libraries of a lower level; none links or
# includes Qt unless its row says so:
#   QT        may include Qt headers and link Qt (the Qt realisation, the shell);
#   LINKS_QT  links the Qt realisation to install its services, but includes
#             only its Qt-free headers (the batch tool, the benchmarks).
# Outside the library folders, no target compiles a library's sources again:
# tests and tools link the library instead.
#
# A new library is one row here, at a level above everything it uses; the
# gaps between levels leave room. Target "-" is a folder of programs only.
#
#            folder        target               level
tarnek_layer(platform      tarnek_platform      0)
tarnek_layer(platform/qt   tarnek_platform_qt   10 QT)
tarnek_layer(files         tarnek_files         10)
tarnek_layer(model         tarnek_model         20)
tarnek_layer(properties    tarnek_properties    30)
tarnek_layer(params        tarnek_params        30)
tarnek_layer(wells         tarnek_wells         30)
tarnek_layer(analysis      tarnek_analysis      35)
tarnek_layer(display       tarnek_display       40)
tarnek_layer(export        tarnek_export        50)
tarnek_layer(flow          tarnek_flow          55)
tarnek_layer(sectiondata   tarnek_sectiondata   55)
tarnek_layer(batch         tarnek_batch         60 LINKS_QT)
tarnek_layer(shell         tarnek_shell         60 QT)
tarnek_layer(ensemble      tarnek_ensemble      70 LINKS_QT)
tarnek_layer(bench         -                    90 LINKS_QT)
