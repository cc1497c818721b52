#pragma once

#include "engine/Interpreter.h"

// The handlers of the `$` tables (SystemNameTables.cpp). Each reads its own
// arguments from the text after its name.
namespace Engine {

// One-letter functions; the `$`, the letter and the `(` are consumed.
LString FunctionExtract(Interpreter& in);   // $E
LString FunctionCharacter(Interpreter& in); // $C
LString FunctionLength(Interpreter& in);    // $L
LString FunctionPiece(Interpreter& in);     // $P
LString FunctionAscii(Interpreter& in);     // $A
LString FunctionData(Interpreter& in);      // $D
LString FunctionOrder(Interpreter& in);     // $O

// One-letter system variables.
LString VariableTest(Interpreter& in);    // $T
LString VariableHorolog(Interpreter& in); // $H

// `$Z` names, in the order of the table.
LString GetReadAtEnd(Interpreter& in);                                                  // D
LString GetChosenColour(Interpreter& in);                                               // DC
LString GetChosenFile(Interpreter& in);                                                 // DO
LString GetInput(Interpreter& in);                                                      // DI
LString GetChosenProjectFile(Interpreter& in);                                          // DP
LString GetMessageBox(Interpreter& in);                                                 // DM
LString GetUpperCase(Interpreter& in);                                                  // U
LString GetLowerCase(Interpreter& in);                                                  // L
LString GetTagCase(Interpreter& in);                                                    // TC
LString GetTagCaseOfTags(Interpreter& in);                                              // TCS
LString GetPackedList(Interpreter& in);                                                 // PA
LString GetPackedItems(Interpreter& in);                                                // PI
LString GetProgramRun(Interpreter& in);                                                 // E
LString GetSpecialFolder(Interpreter& in);                                              // SF
LString GetProjectFolder(Interpreter& in);                                              // SRC
LString GetDestFolder(Interpreter& in);                                                 // DST
LString GetLibraryFolder(Interpreter& in);                                              // LIB
LString GetProjectEntry(Interpreter& in);                                               // PROJECT
LString GetVersion(Interpreter& in);                                                    // VER
LString GetRelativePath(Interpreter& in);                                               // RP
LString GetDateText(Interpreter& in);                                                   // DATE
LString GetDestFile(Interpreter& in);                                                   // DSTFILE
void SetSystemOption(Interpreter& in, const LString& subscripts, const LString& value); // SYS
LString GetMessageText(Interpreter& in);                                                // MES
LString GetWizard(Interpreter& in);                                                     // WIZ
LString GetSourceFile(Interpreter& in);                                                 // FILE
LString GetImageSize(Interpreter& in);                                                  // II
LString GetTrimLeft(Interpreter& in);                                                   // LT
LString GetTrimRight(Interpreter& in);                                                  // RT
LString GetTrim(Interpreter& in);                                                       // AT
LString GetDocumentType(Interpreter& in);                                               // DTYPE
LString GetFileInfo(Interpreter& in);                                                   // FI

} // namespace Engine
