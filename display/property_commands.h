// Command ids of the Display menu's property items: the one definition the
// view (SetDisplayPropertyFromCommand) and the shell's menus (CommandId)
// both use.
#pragma once

constexpr int kCmdGrainSize = 11856;
constexpr int kCmdPermeability = 11857;
constexpr int kCmdSorting = 11859;
constexpr int kCmdPorosity = 11860;
constexpr int kCmdFacies = 11870;
constexpr int kCmdSystemsTract = 11910;
