#pragma once
// The race's scene-object classes and trigger blocks, registered into the
// scene's object class registry by the application at start-up.

class YItemLists;
class YObjectClassRegistry;
class YTriggerList;

/// Class 27 (pick-up items, entering the lists of items) and the trigger
/// blocks of object and level files (into triggers).
void RegisterRaceClasses(YObjectClassRegistry& registry, YItemLists* items, YTriggerList* triggers);
