/*
 * Gives access by name to the OpenGL and WGL-role function table: ForEachSlot pairs each name with
 * its slot, and loading, checking, counting and access by name are walks over it. Loading runs in
 * steps: LoadGlEntryPoints fills the core and WGL slots, then, with a context current,
 * ReadGlExtensionStrings fetches the two extension lists, and LoadGlExtension fills the slots of
 * one extension if a list advertises it. The split matters because the driver may answer an
 * address for a function it does not support. No state is kept here; the caller owns the table and
 * passes the lookup in.
 */
#include "platform/PlatGLTable.h"

#include <type_traits>

namespace plat {

namespace {

// Decides when a slot is filled: LoadGlEntryPoints looks up kCore and kWgl slots alike and leaves
// kExtension slots for LoadGlExtension. Whether a slot is required is a separate matter, settled
// by kRequired.
enum class SlotKind { kCore, kWgl, kExtension };

// Calls visit(name, slot, kind) for every slot of the table, in its order.
// The one list of slot names: everything below walks the table through it.
template <class Table, class Visit>
void ForEachSlot(Table& gl, Visit&& visit)
{
    // From here to glViewport stand the 336 functions of OpenGL 1.1. The string and the member on
    // a line have to name the same function: every slot takes its address through an unchecked
    // cast, so a mismatched pair still compiles and would send one function's arguments to
    // another.
    visit("glAccum", gl.glAccum, SlotKind::kCore);
    visit("glAlphaFunc", gl.glAlphaFunc, SlotKind::kCore);
    visit("glAreTexturesResident", gl.glAreTexturesResident, SlotKind::kCore);
    visit("glArrayElement", gl.glArrayElement, SlotKind::kCore);
    visit("glBegin", gl.glBegin, SlotKind::kCore);
    visit("glBindTexture", gl.glBindTexture, SlotKind::kCore);
    visit("glBitmap", gl.glBitmap, SlotKind::kCore);
    visit("glBlendFunc", gl.glBlendFunc, SlotKind::kCore);
    visit("glCallList", gl.glCallList, SlotKind::kCore);
    visit("glCallLists", gl.glCallLists, SlotKind::kCore);
    visit("glClear", gl.glClear, SlotKind::kCore);
    visit("glClearAccum", gl.glClearAccum, SlotKind::kCore);
    visit("glClearColor", gl.glClearColor, SlotKind::kCore);
    visit("glClearDepth", gl.glClearDepth, SlotKind::kCore);
    visit("glClearIndex", gl.glClearIndex, SlotKind::kCore);
    visit("glClearStencil", gl.glClearStencil, SlotKind::kCore);
    visit("glClipPlane", gl.glClipPlane, SlotKind::kCore);
    // Of the colour calls, kRequired lists only glColor3f, glColor3ubv, glColor4f, glColor4fv and
    // glColor4ubv. The other forms can be null after a successful load, so new code that calls one
    // has to test its slot or add the name to kRequired.
    visit("glColor3b", gl.glColor3b, SlotKind::kCore);
    visit("glColor3bv", gl.glColor3bv, SlotKind::kCore);
    visit("glColor3d", gl.glColor3d, SlotKind::kCore);
    visit("glColor3dv", gl.glColor3dv, SlotKind::kCore);
    visit("glColor3f", gl.glColor3f, SlotKind::kCore);
    visit("glColor3fv", gl.glColor3fv, SlotKind::kCore);
    visit("glColor3i", gl.glColor3i, SlotKind::kCore);
    visit("glColor3iv", gl.glColor3iv, SlotKind::kCore);
    visit("glColor3s", gl.glColor3s, SlotKind::kCore);
    visit("glColor3sv", gl.glColor3sv, SlotKind::kCore);
    visit("glColor3ub", gl.glColor3ub, SlotKind::kCore);
    visit("glColor3ubv", gl.glColor3ubv, SlotKind::kCore);
    visit("glColor3ui", gl.glColor3ui, SlotKind::kCore);
    visit("glColor3uiv", gl.glColor3uiv, SlotKind::kCore);
    visit("glColor3us", gl.glColor3us, SlotKind::kCore);
    visit("glColor3usv", gl.glColor3usv, SlotKind::kCore);
    visit("glColor4b", gl.glColor4b, SlotKind::kCore);
    visit("glColor4bv", gl.glColor4bv, SlotKind::kCore);
    visit("glColor4d", gl.glColor4d, SlotKind::kCore);
    visit("glColor4dv", gl.glColor4dv, SlotKind::kCore);
    visit("glColor4f", gl.glColor4f, SlotKind::kCore);
    visit("glColor4fv", gl.glColor4fv, SlotKind::kCore);
    visit("glColor4i", gl.glColor4i, SlotKind::kCore);
    visit("glColor4iv", gl.glColor4iv, SlotKind::kCore);
    visit("glColor4s", gl.glColor4s, SlotKind::kCore);
    visit("glColor4sv", gl.glColor4sv, SlotKind::kCore);
    visit("glColor4ub", gl.glColor4ub, SlotKind::kCore);
    visit("glColor4ubv", gl.glColor4ubv, SlotKind::kCore);
    visit("glColor4ui", gl.glColor4ui, SlotKind::kCore);
    visit("glColor4uiv", gl.glColor4uiv, SlotKind::kCore);
    visit("glColor4us", gl.glColor4us, SlotKind::kCore);
    visit("glColor4usv", gl.glColor4usv, SlotKind::kCore);
    visit("glColorMask", gl.glColorMask, SlotKind::kCore);
    visit("glColorMaterial", gl.glColorMaterial, SlotKind::kCore);
    visit("glColorPointer", gl.glColorPointer, SlotKind::kCore);
    visit("glCopyPixels", gl.glCopyPixels, SlotKind::kCore);
    visit("glCopyTexImage1D", gl.glCopyTexImage1D, SlotKind::kCore);
    visit("glCopyTexImage2D", gl.glCopyTexImage2D, SlotKind::kCore);
    visit("glCopyTexSubImage1D", gl.glCopyTexSubImage1D, SlotKind::kCore);
    visit("glCopyTexSubImage2D", gl.glCopyTexSubImage2D, SlotKind::kCore);
    visit("glCullFace", gl.glCullFace, SlotKind::kCore);
    visit("glDeleteLists", gl.glDeleteLists, SlotKind::kCore);
    visit("glDeleteTextures", gl.glDeleteTextures, SlotKind::kCore);
    visit("glDepthFunc", gl.glDepthFunc, SlotKind::kCore);
    visit("glDepthMask", gl.glDepthMask, SlotKind::kCore);
    visit("glDepthRange", gl.glDepthRange, SlotKind::kCore);
    visit("glDisable", gl.glDisable, SlotKind::kCore);
    visit("glDisableClientState", gl.glDisableClientState, SlotKind::kCore);
    visit("glDrawArrays", gl.glDrawArrays, SlotKind::kCore);
    visit("glDrawBuffer", gl.glDrawBuffer, SlotKind::kCore);
    visit("glDrawElements", gl.glDrawElements, SlotKind::kCore);
    visit("glDrawPixels", gl.glDrawPixels, SlotKind::kCore);
    visit("glEdgeFlag", gl.glEdgeFlag, SlotKind::kCore);
    visit("glEdgeFlagPointer", gl.glEdgeFlagPointer, SlotKind::kCore);
    visit("glEdgeFlagv", gl.glEdgeFlagv, SlotKind::kCore);
    visit("glEnable", gl.glEnable, SlotKind::kCore);
    visit("glEnableClientState", gl.glEnableClientState, SlotKind::kCore);
    visit("glEnd", gl.glEnd, SlotKind::kCore);
    visit("glEndList", gl.glEndList, SlotKind::kCore);
    visit("glEvalCoord1d", gl.glEvalCoord1d, SlotKind::kCore);
    visit("glEvalCoord1dv", gl.glEvalCoord1dv, SlotKind::kCore);
    visit("glEvalCoord1f", gl.glEvalCoord1f, SlotKind::kCore);
    visit("glEvalCoord1fv", gl.glEvalCoord1fv, SlotKind::kCore);
    visit("glEvalCoord2d", gl.glEvalCoord2d, SlotKind::kCore);
    visit("glEvalCoord2dv", gl.glEvalCoord2dv, SlotKind::kCore);
    visit("glEvalCoord2f", gl.glEvalCoord2f, SlotKind::kCore);
    visit("glEvalCoord2fv", gl.glEvalCoord2fv, SlotKind::kCore);
    visit("glEvalMesh1", gl.glEvalMesh1, SlotKind::kCore);
    visit("glEvalMesh2", gl.glEvalMesh2, SlotKind::kCore);
    visit("glEvalPoint1", gl.glEvalPoint1, SlotKind::kCore);
    visit("glEvalPoint2", gl.glEvalPoint2, SlotKind::kCore);
    visit("glFeedbackBuffer", gl.glFeedbackBuffer, SlotKind::kCore);
    visit("glFinish", gl.glFinish, SlotKind::kCore);
    visit("glFlush", gl.glFlush, SlotKind::kCore);
    visit("glFogf", gl.glFogf, SlotKind::kCore);
    visit("glFogfv", gl.glFogfv, SlotKind::kCore);
    visit("glFogi", gl.glFogi, SlotKind::kCore);
    visit("glFogiv", gl.glFogiv, SlotKind::kCore);
    visit("glFrontFace", gl.glFrontFace, SlotKind::kCore);
    visit("glFrustum", gl.glFrustum, SlotKind::kCore);
    visit("glGenLists", gl.glGenLists, SlotKind::kCore);
    visit("glGenTextures", gl.glGenTextures, SlotKind::kCore);
    visit("glGetBooleanv", gl.glGetBooleanv, SlotKind::kCore);
    visit("glGetClipPlane", gl.glGetClipPlane, SlotKind::kCore);
    visit("glGetDoublev", gl.glGetDoublev, SlotKind::kCore);
    visit("glGetError", gl.glGetError, SlotKind::kCore);
    visit("glGetFloatv", gl.glGetFloatv, SlotKind::kCore);
    visit("glGetIntegerv", gl.glGetIntegerv, SlotKind::kCore);
    visit("glGetLightfv", gl.glGetLightfv, SlotKind::kCore);
    visit("glGetLightiv", gl.glGetLightiv, SlotKind::kCore);
    visit("glGetMapdv", gl.glGetMapdv, SlotKind::kCore);
    visit("glGetMapfv", gl.glGetMapfv, SlotKind::kCore);
    visit("glGetMapiv", gl.glGetMapiv, SlotKind::kCore);
    visit("glGetMaterialfv", gl.glGetMaterialfv, SlotKind::kCore);
    visit("glGetMaterialiv", gl.glGetMaterialiv, SlotKind::kCore);
    visit("glGetPixelMapfv", gl.glGetPixelMapfv, SlotKind::kCore);
    visit("glGetPixelMapuiv", gl.glGetPixelMapuiv, SlotKind::kCore);
    visit("glGetPixelMapusv", gl.glGetPixelMapusv, SlotKind::kCore);
    visit("glGetPointerv", gl.glGetPointerv, SlotKind::kCore);
    visit("glGetPolygonStipple", gl.glGetPolygonStipple, SlotKind::kCore);
    // ReadGlExtensionStrings, GlContextVersion and GlModernHasClipControl all ask through this
    // slot. The function answers for the context current on the thread, so those calls belong
    // after a context has been made current.
    visit("glGetString", gl.glGetString, SlotKind::kCore);
    visit("glGetTexEnvfv", gl.glGetTexEnvfv, SlotKind::kCore);
    visit("glGetTexEnviv", gl.glGetTexEnviv, SlotKind::kCore);
    visit("glGetTexGendv", gl.glGetTexGendv, SlotKind::kCore);
    visit("glGetTexGenfv", gl.glGetTexGenfv, SlotKind::kCore);
    visit("glGetTexGeniv", gl.glGetTexGeniv, SlotKind::kCore);
    visit("glGetTexImage", gl.glGetTexImage, SlotKind::kCore);
    visit("glGetTexLevelParameterfv", gl.glGetTexLevelParameterfv, SlotKind::kCore);
    visit("glGetTexLevelParameteriv", gl.glGetTexLevelParameteriv, SlotKind::kCore);
    visit("glGetTexParameterfv", gl.glGetTexParameterfv, SlotKind::kCore);
    visit("glGetTexParameteriv", gl.glGetTexParameteriv, SlotKind::kCore);
    visit("glHint", gl.glHint, SlotKind::kCore);
    visit("glIndexMask", gl.glIndexMask, SlotKind::kCore);
    visit("glIndexPointer", gl.glIndexPointer, SlotKind::kCore);
    visit("glIndexd", gl.glIndexd, SlotKind::kCore);
    visit("glIndexdv", gl.glIndexdv, SlotKind::kCore);
    visit("glIndexf", gl.glIndexf, SlotKind::kCore);
    visit("glIndexfv", gl.glIndexfv, SlotKind::kCore);
    visit("glIndexi", gl.glIndexi, SlotKind::kCore);
    visit("glIndexiv", gl.glIndexiv, SlotKind::kCore);
    visit("glIndexs", gl.glIndexs, SlotKind::kCore);
    visit("glIndexsv", gl.glIndexsv, SlotKind::kCore);
    visit("glIndexub", gl.glIndexub, SlotKind::kCore);
    visit("glIndexubv", gl.glIndexubv, SlotKind::kCore);
    visit("glInitNames", gl.glInitNames, SlotKind::kCore);
    visit("glInterleavedArrays", gl.glInterleavedArrays, SlotKind::kCore);
    visit("glIsEnabled", gl.glIsEnabled, SlotKind::kCore);
    visit("glIsList", gl.glIsList, SlotKind::kCore);
    visit("glIsTexture", gl.glIsTexture, SlotKind::kCore);
    visit("glLightModelf", gl.glLightModelf, SlotKind::kCore);
    visit("glLightModelfv", gl.glLightModelfv, SlotKind::kCore);
    visit("glLightModeli", gl.glLightModeli, SlotKind::kCore);
    visit("glLightModeliv", gl.glLightModeliv, SlotKind::kCore);
    visit("glLightf", gl.glLightf, SlotKind::kCore);
    visit("glLightfv", gl.glLightfv, SlotKind::kCore);
    visit("glLighti", gl.glLighti, SlotKind::kCore);
    visit("glLightiv", gl.glLightiv, SlotKind::kCore);
    visit("glLineStipple", gl.glLineStipple, SlotKind::kCore);
    visit("glLineWidth", gl.glLineWidth, SlotKind::kCore);
    visit("glListBase", gl.glListBase, SlotKind::kCore);
    visit("glLoadIdentity", gl.glLoadIdentity, SlotKind::kCore);
    visit("glLoadMatrixd", gl.glLoadMatrixd, SlotKind::kCore);
    visit("glLoadMatrixf", gl.glLoadMatrixf, SlotKind::kCore);
    visit("glLoadName", gl.glLoadName, SlotKind::kCore);
    visit("glLogicOp", gl.glLogicOp, SlotKind::kCore);
    visit("glMap1d", gl.glMap1d, SlotKind::kCore);
    visit("glMap1f", gl.glMap1f, SlotKind::kCore);
    visit("glMap2d", gl.glMap2d, SlotKind::kCore);
    visit("glMap2f", gl.glMap2f, SlotKind::kCore);
    visit("glMapGrid1d", gl.glMapGrid1d, SlotKind::kCore);
    visit("glMapGrid1f", gl.glMapGrid1f, SlotKind::kCore);
    visit("glMapGrid2d", gl.glMapGrid2d, SlotKind::kCore);
    visit("glMapGrid2f", gl.glMapGrid2f, SlotKind::kCore);
    visit("glMaterialf", gl.glMaterialf, SlotKind::kCore);
    visit("glMaterialfv", gl.glMaterialfv, SlotKind::kCore);
    visit("glMateriali", gl.glMateriali, SlotKind::kCore);
    visit("glMaterialiv", gl.glMaterialiv, SlotKind::kCore);
    visit("glMatrixMode", gl.glMatrixMode, SlotKind::kCore);
    visit("glMultMatrixd", gl.glMultMatrixd, SlotKind::kCore);
    visit("glMultMatrixf", gl.glMultMatrixf, SlotKind::kCore);
    visit("glNewList", gl.glNewList, SlotKind::kCore);
    visit("glNormal3b", gl.glNormal3b, SlotKind::kCore);
    visit("glNormal3bv", gl.glNormal3bv, SlotKind::kCore);
    visit("glNormal3d", gl.glNormal3d, SlotKind::kCore);
    visit("glNormal3dv", gl.glNormal3dv, SlotKind::kCore);
    visit("glNormal3f", gl.glNormal3f, SlotKind::kCore);
    visit("glNormal3fv", gl.glNormal3fv, SlotKind::kCore);
    visit("glNormal3i", gl.glNormal3i, SlotKind::kCore);
    visit("glNormal3iv", gl.glNormal3iv, SlotKind::kCore);
    visit("glNormal3s", gl.glNormal3s, SlotKind::kCore);
    visit("glNormal3sv", gl.glNormal3sv, SlotKind::kCore);
    visit("glNormalPointer", gl.glNormalPointer, SlotKind::kCore);
    visit("glOrtho", gl.glOrtho, SlotKind::kCore);
    visit("glPassThrough", gl.glPassThrough, SlotKind::kCore);
    visit("glPixelMapfv", gl.glPixelMapfv, SlotKind::kCore);
    visit("glPixelMapuiv", gl.glPixelMapuiv, SlotKind::kCore);
    visit("glPixelMapusv", gl.glPixelMapusv, SlotKind::kCore);
    visit("glPixelStoref", gl.glPixelStoref, SlotKind::kCore);
    visit("glPixelStorei", gl.glPixelStorei, SlotKind::kCore);
    visit("glPixelTransferf", gl.glPixelTransferf, SlotKind::kCore);
    visit("glPixelTransferi", gl.glPixelTransferi, SlotKind::kCore);
    visit("glPixelZoom", gl.glPixelZoom, SlotKind::kCore);
    visit("glPointSize", gl.glPointSize, SlotKind::kCore);
    visit("glPolygonMode", gl.glPolygonMode, SlotKind::kCore);
    visit("glPolygonOffset", gl.glPolygonOffset, SlotKind::kCore);
    visit("glPolygonStipple", gl.glPolygonStipple, SlotKind::kCore);
    visit("glPopAttrib", gl.glPopAttrib, SlotKind::kCore);
    visit("glPopClientAttrib", gl.glPopClientAttrib, SlotKind::kCore);
    visit("glPopMatrix", gl.glPopMatrix, SlotKind::kCore);
    visit("glPopName", gl.glPopName, SlotKind::kCore);
    visit("glPrioritizeTextures", gl.glPrioritizeTextures, SlotKind::kCore);
    visit("glPushAttrib", gl.glPushAttrib, SlotKind::kCore);
    visit("glPushClientAttrib", gl.glPushClientAttrib, SlotKind::kCore);
    visit("glPushMatrix", gl.glPushMatrix, SlotKind::kCore);
    visit("glPushName", gl.glPushName, SlotKind::kCore);
    visit("glRasterPos2d", gl.glRasterPos2d, SlotKind::kCore);
    visit("glRasterPos2dv", gl.glRasterPos2dv, SlotKind::kCore);
    visit("glRasterPos2f", gl.glRasterPos2f, SlotKind::kCore);
    visit("glRasterPos2fv", gl.glRasterPos2fv, SlotKind::kCore);
    visit("glRasterPos2i", gl.glRasterPos2i, SlotKind::kCore);
    visit("glRasterPos2iv", gl.glRasterPos2iv, SlotKind::kCore);
    visit("glRasterPos2s", gl.glRasterPos2s, SlotKind::kCore);
    visit("glRasterPos2sv", gl.glRasterPos2sv, SlotKind::kCore);
    visit("glRasterPos3d", gl.glRasterPos3d, SlotKind::kCore);
    visit("glRasterPos3dv", gl.glRasterPos3dv, SlotKind::kCore);
    visit("glRasterPos3f", gl.glRasterPos3f, SlotKind::kCore);
    visit("glRasterPos3fv", gl.glRasterPos3fv, SlotKind::kCore);
    visit("glRasterPos3i", gl.glRasterPos3i, SlotKind::kCore);
    visit("glRasterPos3iv", gl.glRasterPos3iv, SlotKind::kCore);
    visit("glRasterPos3s", gl.glRasterPos3s, SlotKind::kCore);
    visit("glRasterPos3sv", gl.glRasterPos3sv, SlotKind::kCore);
    visit("glRasterPos4d", gl.glRasterPos4d, SlotKind::kCore);
    visit("glRasterPos4dv", gl.glRasterPos4dv, SlotKind::kCore);
    visit("glRasterPos4f", gl.glRasterPos4f, SlotKind::kCore);
    visit("glRasterPos4fv", gl.glRasterPos4fv, SlotKind::kCore);
    visit("glRasterPos4i", gl.glRasterPos4i, SlotKind::kCore);
    visit("glRasterPos4iv", gl.glRasterPos4iv, SlotKind::kCore);
    visit("glRasterPos4s", gl.glRasterPos4s, SlotKind::kCore);
    visit("glRasterPos4sv", gl.glRasterPos4sv, SlotKind::kCore);
    visit("glReadBuffer", gl.glReadBuffer, SlotKind::kCore);
    visit("glReadPixels", gl.glReadPixels, SlotKind::kCore);
    visit("glRectd", gl.glRectd, SlotKind::kCore);
    visit("glRectdv", gl.glRectdv, SlotKind::kCore);
    visit("glRectf", gl.glRectf, SlotKind::kCore);
    visit("glRectfv", gl.glRectfv, SlotKind::kCore);
    visit("glRecti", gl.glRecti, SlotKind::kCore);
    visit("glRectiv", gl.glRectiv, SlotKind::kCore);
    visit("glRects", gl.glRects, SlotKind::kCore);
    visit("glRectsv", gl.glRectsv, SlotKind::kCore);
    visit("glRenderMode", gl.glRenderMode, SlotKind::kCore);
    visit("glRotated", gl.glRotated, SlotKind::kCore);
    visit("glRotatef", gl.glRotatef, SlotKind::kCore);
    visit("glScaled", gl.glScaled, SlotKind::kCore);
    visit("glScalef", gl.glScalef, SlotKind::kCore);
    visit("glScissor", gl.glScissor, SlotKind::kCore);
    visit("glSelectBuffer", gl.glSelectBuffer, SlotKind::kCore);
    visit("glShadeModel", gl.glShadeModel, SlotKind::kCore);
    visit("glStencilFunc", gl.glStencilFunc, SlotKind::kCore);
    visit("glStencilMask", gl.glStencilMask, SlotKind::kCore);
    visit("glStencilOp", gl.glStencilOp, SlotKind::kCore);
    visit("glTexCoord1d", gl.glTexCoord1d, SlotKind::kCore);
    visit("glTexCoord1dv", gl.glTexCoord1dv, SlotKind::kCore);
    visit("glTexCoord1f", gl.glTexCoord1f, SlotKind::kCore);
    visit("glTexCoord1fv", gl.glTexCoord1fv, SlotKind::kCore);
    visit("glTexCoord1i", gl.glTexCoord1i, SlotKind::kCore);
    visit("glTexCoord1iv", gl.glTexCoord1iv, SlotKind::kCore);
    visit("glTexCoord1s", gl.glTexCoord1s, SlotKind::kCore);
    visit("glTexCoord1sv", gl.glTexCoord1sv, SlotKind::kCore);
    visit("glTexCoord2d", gl.glTexCoord2d, SlotKind::kCore);
    visit("glTexCoord2dv", gl.glTexCoord2dv, SlotKind::kCore);
    visit("glTexCoord2f", gl.glTexCoord2f, SlotKind::kCore);
    visit("glTexCoord2fv", gl.glTexCoord2fv, SlotKind::kCore);
    visit("glTexCoord2i", gl.glTexCoord2i, SlotKind::kCore);
    visit("glTexCoord2iv", gl.glTexCoord2iv, SlotKind::kCore);
    visit("glTexCoord2s", gl.glTexCoord2s, SlotKind::kCore);
    visit("glTexCoord2sv", gl.glTexCoord2sv, SlotKind::kCore);
    visit("glTexCoord3d", gl.glTexCoord3d, SlotKind::kCore);
    visit("glTexCoord3dv", gl.glTexCoord3dv, SlotKind::kCore);
    visit("glTexCoord3f", gl.glTexCoord3f, SlotKind::kCore);
    visit("glTexCoord3fv", gl.glTexCoord3fv, SlotKind::kCore);
    visit("glTexCoord3i", gl.glTexCoord3i, SlotKind::kCore);
    visit("glTexCoord3iv", gl.glTexCoord3iv, SlotKind::kCore);
    visit("glTexCoord3s", gl.glTexCoord3s, SlotKind::kCore);
    visit("glTexCoord3sv", gl.glTexCoord3sv, SlotKind::kCore);
    visit("glTexCoord4d", gl.glTexCoord4d, SlotKind::kCore);
    visit("glTexCoord4dv", gl.glTexCoord4dv, SlotKind::kCore);
    visit("glTexCoord4f", gl.glTexCoord4f, SlotKind::kCore);
    visit("glTexCoord4fv", gl.glTexCoord4fv, SlotKind::kCore);
    visit("glTexCoord4i", gl.glTexCoord4i, SlotKind::kCore);
    visit("glTexCoord4iv", gl.glTexCoord4iv, SlotKind::kCore);
    visit("glTexCoord4s", gl.glTexCoord4s, SlotKind::kCore);
    visit("glTexCoord4sv", gl.glTexCoord4sv, SlotKind::kCore);
    visit("glTexCoordPointer", gl.glTexCoordPointer, SlotKind::kCore);
    visit("glTexEnvf", gl.glTexEnvf, SlotKind::kCore);
    visit("glTexEnvfv", gl.glTexEnvfv, SlotKind::kCore);
    visit("glTexEnvi", gl.glTexEnvi, SlotKind::kCore);
    visit("glTexEnviv", gl.glTexEnviv, SlotKind::kCore);
    visit("glTexGend", gl.glTexGend, SlotKind::kCore);
    visit("glTexGendv", gl.glTexGendv, SlotKind::kCore);
    visit("glTexGenf", gl.glTexGenf, SlotKind::kCore);
    visit("glTexGenfv", gl.glTexGenfv, SlotKind::kCore);
    visit("glTexGeni", gl.glTexGeni, SlotKind::kCore);
    visit("glTexGeniv", gl.glTexGeniv, SlotKind::kCore);
    visit("glTexImage1D", gl.glTexImage1D, SlotKind::kCore);
    visit("glTexImage2D", gl.glTexImage2D, SlotKind::kCore);
    visit("glTexParameterf", gl.glTexParameterf, SlotKind::kCore);
    visit("glTexParameterfv", gl.glTexParameterfv, SlotKind::kCore);
    visit("glTexParameteri", gl.glTexParameteri, SlotKind::kCore);
    visit("glTexParameteriv", gl.glTexParameteriv, SlotKind::kCore);
    visit("glTexSubImage1D", gl.glTexSubImage1D, SlotKind::kCore);
    visit("glTexSubImage2D", gl.glTexSubImage2D, SlotKind::kCore);
    visit("glTranslated", gl.glTranslated, SlotKind::kCore);
    visit("glTranslatef", gl.glTranslatef, SlotKind::kCore);
    // Only glVertex2f, glVertex3f and glVertex3fv of these forms are in kRequired.
    // FirstMissingGlEntryPoint can name one of them when it is null; an empty glVertex4f goes
    // unreported.
    visit("glVertex2d", gl.glVertex2d, SlotKind::kCore);
    visit("glVertex2dv", gl.glVertex2dv, SlotKind::kCore);
    visit("glVertex2f", gl.glVertex2f, SlotKind::kCore);
    visit("glVertex2fv", gl.glVertex2fv, SlotKind::kCore);
    visit("glVertex2i", gl.glVertex2i, SlotKind::kCore);
    visit("glVertex2iv", gl.glVertex2iv, SlotKind::kCore);
    visit("glVertex2s", gl.glVertex2s, SlotKind::kCore);
    visit("glVertex2sv", gl.glVertex2sv, SlotKind::kCore);
    visit("glVertex3d", gl.glVertex3d, SlotKind::kCore);
    visit("glVertex3dv", gl.glVertex3dv, SlotKind::kCore);
    visit("glVertex3f", gl.glVertex3f, SlotKind::kCore);
    visit("glVertex3fv", gl.glVertex3fv, SlotKind::kCore);
    visit("glVertex3i", gl.glVertex3i, SlotKind::kCore);
    visit("glVertex3iv", gl.glVertex3iv, SlotKind::kCore);
    visit("glVertex3s", gl.glVertex3s, SlotKind::kCore);
    visit("glVertex3sv", gl.glVertex3sv, SlotKind::kCore);
    visit("glVertex4d", gl.glVertex4d, SlotKind::kCore);
    visit("glVertex4dv", gl.glVertex4dv, SlotKind::kCore);
    visit("glVertex4f", gl.glVertex4f, SlotKind::kCore);
    visit("glVertex4fv", gl.glVertex4fv, SlotKind::kCore);
    visit("glVertex4i", gl.glVertex4i, SlotKind::kCore);
    visit("glVertex4iv", gl.glVertex4iv, SlotKind::kCore);
    visit("glVertex4s", gl.glVertex4s, SlotKind::kCore);
    visit("glVertex4sv", gl.glVertex4sv, SlotKind::kCore);
    visit("glVertexPointer", gl.glVertexPointer, SlotKind::kCore);
    visit("glViewport", gl.glViewport, SlotKind::kCore);
    // The WGL-role names start here, at index 336 for GlEntryPointName. They are looked up
    // together with the core functions, since wglCreateContext and wglMakeCurrent are needed to
    // get the context that an extension list is read from. The platform's lookup answers them from
    // its own functions, not from the driver.
    visit("wglChoosePixelFormat", gl.wglChoosePixelFormat, SlotKind::kWgl);
    visit("wglDescribePixelFormat", gl.wglDescribePixelFormat, SlotKind::kWgl);
    visit("wglGetPixelFormat", gl.wglGetPixelFormat, SlotKind::kWgl);
    visit("wglSetPixelFormat", gl.wglSetPixelFormat, SlotKind::kWgl);
    visit("wglSwapBuffers", gl.wglSwapBuffers, SlotKind::kWgl);
    visit("wglCreateContext", gl.wglCreateContext, SlotKind::kWgl);
    visit("wglDeleteContext", gl.wglDeleteContext, SlotKind::kWgl);
    visit("wglMakeCurrent", gl.wglMakeCurrent, SlotKind::kWgl);
    visit("wglGetProcAddress", gl.wglGetProcAddress, SlotKind::kWgl);
    // ReadGlExtensionStrings calls this slot or the EXT one below to learn which WGL extensions
    // exist, so both have to be filled by the base load. If they waited for LoadGlExtension, the
    // list that unlocks them could not be read.
    visit("wglGetExtensionsStringARB", gl.wglGetExtensionsStringARB, SlotKind::kWgl);
    visit("wglGetExtensionsStringEXT", gl.wglGetExtensionsStringEXT, SlotKind::kWgl);
    // From here to wglSamplePatternEXT the slots belong to WGL extensions but are still of kind
    // kWgl: the base load stores whatever the lookup answers without checking an extension string.
    // A filled slot is therefore no proof of support; LoadGlExtension checks the string and
    // fetches the address again.
    visit("wglSwapIntervalEXT", gl.wglSwapIntervalEXT, SlotKind::kWgl);
    visit("wglGetSwapIntervalEXT", gl.wglGetSwapIntervalEXT, SlotKind::kWgl);
    visit("wglChoosePixelFormatARB", gl.wglChoosePixelFormatARB, SlotKind::kWgl);
    visit("wglGetPixelFormatAttribivARB", gl.wglGetPixelFormatAttribivARB, SlotKind::kWgl);
    visit("wglGetPixelFormatAttribfvARB", gl.wglGetPixelFormatAttribfvARB, SlotKind::kWgl);
    visit("wglChoosePixelFormatEXT", gl.wglChoosePixelFormatEXT, SlotKind::kWgl);
    visit("wglGetPixelFormatAttribivEXT", gl.wglGetPixelFormatAttribivEXT, SlotKind::kWgl);
    visit("wglGetPixelFormatAttribfvEXT", gl.wglGetPixelFormatAttribfvEXT, SlotKind::kWgl);
    visit("wglAllocateMemoryNV", gl.wglAllocateMemoryNV, SlotKind::kWgl);
    visit("wglFreeMemoryNV", gl.wglFreeMemoryNV, SlotKind::kWgl);
    visit("wglSampleMaskEXT", gl.wglSampleMaskEXT, SlotKind::kWgl);
    visit("wglSamplePatternEXT", gl.wglSamplePatternEXT, SlotKind::kWgl);
    // LoadGlEntryPoints leaves the 46 slots from here to the end as they were. Each is named by at
    // least one entry of kExtensionGroups, which is how LoadGlExtension reaches it. A new
    // extension slot needs a group entry too, or it stays empty unless SetGlEntryPoint is called
    // for it directly.
    visit("glArrayElementEXT", gl.glArrayElementEXT, SlotKind::kExtension);
    visit("glColorPointerEXT", gl.glColorPointerEXT, SlotKind::kExtension);
    visit("glDrawArraysEXT", gl.glDrawArraysEXT, SlotKind::kExtension);
    visit("glTexCoordPointerEXT", gl.glTexCoordPointerEXT, SlotKind::kExtension);
    visit("glVertexPointerEXT", gl.glVertexPointerEXT, SlotKind::kExtension);
    // Two groups, GL_EXT_compiled_vertex_array and GL_SGI_compiled_vertex_array, name this slot
    // and the unlock slot. Loading either fills the pair; loading both looks the same two names up
    // twice and keeps the later answers.
    visit("glLockArraysEXT", gl.glLockArraysEXT, SlotKind::kExtension);
    visit("glUnlockArraysEXT", gl.glUnlockArraysEXT, SlotKind::kExtension);
    visit("glClientActiveTextureARB", gl.glClientActiveTextureARB, SlotKind::kExtension);
    visit("glActiveTextureARB", gl.glActiveTextureARB, SlotKind::kExtension);
    visit("glMultiTexCoord2fARB", gl.glMultiTexCoord2fARB, SlotKind::kExtension);
    visit("glMultiTexCoord2fvARB", gl.glMultiTexCoord2fvARB, SlotKind::kExtension);
    visit("glMultiTexCoordPointerSGIS", gl.glMultiTexCoordPointerSGIS, SlotKind::kExtension);
    visit("glSelectTextureSGIS", gl.glSelectTextureSGIS, SlotKind::kExtension);
    visit("glSelectTextureCoordSetSGIS", gl.glSelectTextureCoordSetSGIS, SlotKind::kExtension);
    visit("glMultiTexCoord2fSGIS", gl.glMultiTexCoord2fSGIS, SlotKind::kExtension);
    visit("glMultiTexCoord2fvSGIS", gl.glMultiTexCoord2fvSGIS, SlotKind::kExtension);
    visit("glLoadTransposeMatrixfARB", gl.glLoadTransposeMatrixfARB, SlotKind::kExtension);
    visit("glLoadTransposeMatrixdARB", gl.glLoadTransposeMatrixdARB, SlotKind::kExtension);
    visit("glMultTransposeMatrixfARB", gl.glMultTransposeMatrixfARB, SlotKind::kExtension);
    visit("glMultTransposeMatrixdARB", gl.glMultTransposeMatrixdARB, SlotKind::kExtension);
    visit("glDrawRangeElementsEXT", gl.glDrawRangeElementsEXT, SlotKind::kExtension);
    visit("glVertexWeightfEXT", gl.glVertexWeightfEXT, SlotKind::kExtension);
    visit("glVertexWeightfvEXT", gl.glVertexWeightfvEXT, SlotKind::kExtension);
    visit("glVertexWeightPointerEXT", gl.glVertexWeightPointerEXT, SlotKind::kExtension);
    visit("glFlushVertexArrayRangeNV", gl.glFlushVertexArrayRangeNV, SlotKind::kExtension);
    visit("glVertexArrayRangeNV", gl.glVertexArrayRangeNV, SlotKind::kExtension);
    visit("glCombinerParameterfvNV", gl.glCombinerParameterfvNV, SlotKind::kExtension);
    visit("glCombinerParameterfNV", gl.glCombinerParameterfNV, SlotKind::kExtension);
    visit("glCombinerParameterivNV", gl.glCombinerParameterivNV, SlotKind::kExtension);
    visit("glCombinerParameteriNV", gl.glCombinerParameteriNV, SlotKind::kExtension);
    visit("glCombinerInputNV", gl.glCombinerInputNV, SlotKind::kExtension);
    visit("glCombinerOutputNV", gl.glCombinerOutputNV, SlotKind::kExtension);
    visit("glFinalCombinerInputNV", gl.glFinalCombinerInputNV, SlotKind::kExtension);
    visit("glGetCombinerInputParameterfvNV", gl.glGetCombinerInputParameterfvNV, SlotKind::kExtension);
    visit("glGetCombinerInputParameterivNV", gl.glGetCombinerInputParameterivNV, SlotKind::kExtension);
    visit("glGetCombinerOutputParameterfvNV", gl.glGetCombinerOutputParameterfvNV, SlotKind::kExtension);
    visit("glGetCombinerOutputParameterivNV", gl.glGetCombinerOutputParameterivNV, SlotKind::kExtension);
    visit("glGetFinalCombinerInputParameterfvNV", gl.glGetFinalCombinerInputParameterfvNV, SlotKind::kExtension);
    visit("glGetFinalCombinerInputParameterivNV", gl.glGetFinalCombinerInputParameterivNV, SlotKind::kExtension);
    visit("glCompressedTexImage3DARB", gl.glCompressedTexImage3DARB, SlotKind::kExtension);
    visit("glCompressedTexImage2DARB", gl.glCompressedTexImage2DARB, SlotKind::kExtension);
    visit("glCompressedTexImage1DARB", gl.glCompressedTexImage1DARB, SlotKind::kExtension);
    visit("glCompressedTexSubImage3DARB", gl.glCompressedTexSubImage3DARB, SlotKind::kExtension);
    visit("glCompressedTexSubImage2DARB", gl.glCompressedTexSubImage2DARB, SlotKind::kExtension);
    visit("glCompressedTexSubImage1DARB", gl.glCompressedTexSubImage1DARB, SlotKind::kExtension);
    // The last slot, index 404: 336 core, 23 WGL and 46 extension slots make the 405 that
    // GlEntryPointCount answers. A line added further up shifts the indices behind it, so keep
    // names, not indices, to identify a slot.
    visit("glGetCompressedTexImageARB", gl.glGetCompressedTexImageARB, SlotKind::kExtension);
}

// Functions the back end cannot start without.
constexpr const char* kRequired[] = {
    "glAlphaFunc",
    "glBegin",
    "glBindTexture",
    "glBlendFunc",
    "glCallList",
    "glClear",
    "glClearColor",
    "glClearDepth",
    "glColor3f",
    "glColor3ubv",
    "glColor4ubv",
    "glColor4fv",
    "glColor4f",
    "glCullFace",
    "glDeleteLists",
    "glDeleteTextures",
    "glDepthFunc",
    "glDepthMask",
    "glDepthRange",
    "glDisable",
    "glDisableClientState",
    "glEnable",
    "glEnableClientState",
    "glEnd",
    "glEndList",
    "glFogi",
    "glFogf",
    "glFogfv",
    "glFrustum",
    "glGenLists",
    "glGenTextures",
    "glGetTexLevelParameteriv",
    "glGetError",
    "glGetString",
    "glGetFloatv",
    "glHint",
    "glLoadIdentity",
    "glLoadMatrixf",
    "glMatrixMode",
    "glNewList",
    "glOrtho",
    "glPolygonMode",
    "glPopMatrix",
    "glPushMatrix",
    "glReadPixels",
    "glRotatef",
    "glScissor",
    "glShadeModel",
    "glTexCoord2f",
    "glTexCoord2fv",
    "glTexEnvi",
    "glTexEnvf",
    "glTexEnvfv",
    "glTexGeni",
    "glTexGeniv",
    "glTexImage2D",
    "glTexParameterf",
    "glTexParameteri",
    "glTranslatef",
    "glVertex2f",
    "glVertex3f",
    "glVertex3fv",
    "glViewport",
    "wglChoosePixelFormat",
    "wglSetPixelFormat",
    "wglSwapBuffers",
    "wglDescribePixelFormat",
    "wglCreateContext",
    "wglDeleteContext",
    "wglMakeCurrent",
    "wglGetProcAddress",
};

// Set by the largest group, GL_NV_register_combiners, which names 13 functions and so has no null
// entry at its end. A group with more functions does not compile until this grows; in a smaller
// group the initialisation fills the remaining entries with null.
constexpr size_t kMaxGroupFunctions = 13;

// The functions of each extension the back end may use; unused entries null.
struct ExtensionGroup {
    const char* name;
    // Packed from the front: LoadGlExtension stops at the first null, so a gap would hide the
    // functions after it. Each name also has to be a slot name in ForEachSlot, or the address
    // found for it is stored nowhere.
    const char* functions[kMaxGroupFunctions];
};

// GL and WGL extensions share this table, and the order of the groups does not matter because
// their names are distinct. An extension without functions of its own needs no entry.
// GL_ARB_multitexture and GL_SGIS_multitexture keep separate slots, so loading one does not fill
// the other's functions.
constexpr ExtensionGroup kExtensionGroups[] = {
    {"GL_EXT_vertex_array",
     {"glArrayElementEXT", "glColorPointerEXT", "glDrawArraysEXT", "glTexCoordPointerEXT", "glVertexPointerEXT"}},
    {"GL_EXT_compiled_vertex_array", {"glLockArraysEXT", "glUnlockArraysEXT"}},
    {"GL_SGI_compiled_vertex_array", {"glLockArraysEXT", "glUnlockArraysEXT"}},
    {"GL_ARB_multitexture",
     {"glClientActiveTextureARB", "glActiveTextureARB", "glMultiTexCoord2fARB", "glMultiTexCoord2fvARB"}},
    {"GL_SGIS_multitexture",
     {"glMultiTexCoordPointerSGIS", "glSelectTextureSGIS", "glSelectTextureCoordSetSGIS", "glMultiTexCoord2fSGIS",
      "glMultiTexCoord2fvSGIS"}},
    {"GL_ARB_transpose_matrix",
     {"glLoadTransposeMatrixfARB", "glLoadTransposeMatrixdARB", "glMultTransposeMatrixfARB",
      "glMultTransposeMatrixdARB"}},
    {"GL_EXT_draw_range_elements", {"glDrawRangeElementsEXT"}},
    {"GL_EXT_vertex_weighting", {"glVertexWeightfEXT", "glVertexWeightfvEXT", "glVertexWeightPointerEXT"}},
    {"GL_NV_vertex_array_range", {"glFlushVertexArrayRangeNV", "glVertexArrayRangeNV"}},
    {"GL_NV_register_combiners",
     {"glCombinerParameterfvNV", "glCombinerParameterfNV", "glCombinerParameterivNV", "glCombinerParameteriNV",
      "glCombinerInputNV", "glCombinerOutputNV", "glFinalCombinerInputNV", "glGetCombinerInputParameterfvNV",
      "glGetCombinerInputParameterivNV", "glGetCombinerOutputParameterfvNV", "glGetCombinerOutputParameterivNV",
      "glGetFinalCombinerInputParameterfvNV", "glGetFinalCombinerInputParameterivNV"}},
    {"GL_ARB_texture_compression",
     {"glCompressedTexImage3DARB", "glCompressedTexImage2DARB", "glCompressedTexImage1DARB",
      "glCompressedTexSubImage3DARB", "glCompressedTexSubImage2DARB", "glCompressedTexSubImage1DARB",
      "glGetCompressedTexImageARB"}},
    {"WGL_ARB_extensions_string", {"wglGetExtensionsStringARB"}},
    {"WGL_EXT_extensions_string", {"wglGetExtensionsStringEXT"}},
    {"WGL_EXT_swap_control", {"wglSwapIntervalEXT", "wglGetSwapIntervalEXT"}},
    {"WGL_EXT_pixel_format",
     {"wglGetPixelFormatAttribivEXT", "wglGetPixelFormatAttribfvEXT", "wglChoosePixelFormatEXT"}},
    {"WGL_ARB_pixel_format",
     {"wglGetPixelFormatAttribivARB", "wglGetPixelFormatAttribfvARB", "wglChoosePixelFormatARB"}},
    {"WGL_NV_allocate_memory", {"wglAllocateMemoryNV", "wglFreeMemoryNV"}},
    {"WGL_EXT_multisample", {"wglSampleMaskEXT", "wglSamplePatternEXT"}},
};

// Erases a slot's signature so that slots of different types come back as one type. Slot is taken
// by value, which drops the const that a slot of a const table carries. Cast the result back to
// the function's own type before calling it.
template <class Slot>
GlProc ToProc(Slot slot)
{
    return reinterpret_cast<GlProc>(slot);
}

// The reverse of ToProc: Slot is deduced from the table member, so the cast aims at the type
// declared for that slot. It accepts any address, null included; the caller answers for proc being
// a function of that type.
template <class Slot>
void Assign(Slot& slot, GlProc proc)
{
    slot = reinterpret_cast<std::remove_reference_t<Slot>>(proc);
}

// Unlike std::isspace, this does not depend on the locale and is defined for negative char values.
// The terminating zero does not count as a space, and the loop that skips spaces in
// HasExtensionWord relies on that to stop at the end of the list.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Null means that no functions are listed for the name, not that the driver lacks the extension;
// LoadGlExtension relies on that difference. The full name has to match, case included, so
// GL_EXT_vertex does not find GL_EXT_vertex_array.
const ExtensionGroup* FindGroup(std::string_view name)
{
    for (const ExtensionGroup& g : kExtensionGroups)
        if (name == g.name)
            return &g;
    return nullptr;
}

}  // namespace

// Puts a value-initialised table in place of the old one, extension slots included.
// LoadGlEntryPoints leaves those slots alone, so without a reset, pointers obtained for an earlier
// driver or context would survive a second load.
void ResetGlEntryPoints(GlEntryPoints& gl) { gl = GlEntryPoints{}; }

// Works in two passes: the first stores addresses, the second asks FirstMissingGlEntryPoint
// whether every name in kRequired got one. A false return does not undo the first pass, so the
// slots that were found stay filled and the caller can still ask for the name that failed. A null
// lookup is refused before any slot is written.
bool LoadGlEntryPoints(GlEntryPoints& gl, GlProcLookup lookup)
{
    if (!lookup)
        return false;
    ForEachSlot(gl, [&](const char* name, auto& slot, SlotKind kind) {
        // Extension slots are passed over, since an address from the driver would not show that
        // the extension exists. Core and WGL slots take the lookup's answer even when it is null,
        // which clears a stale pointer.
        if (kind != SlotKind::kExtension)
            Assign(slot, lookup(name));
    });
    return FirstMissingGlEntryPoint(gl) == nullptr;
}

// Goes through kRequired in its own order, which differs from the table's: with glColor4f and
// glColor4fv the only empty ones, it reports glColor4fv, listed first there. Slots outside
// kRequired do not count, so an empty glAccum still gives null, meaning complete.
const char* FirstMissingGlEntryPoint(const GlEntryPoints& gl)
{
    // A name in kRequired without a slot would read as null too and fail every load. An extension
    // function would fail as well while its slot is unfilled, so neither kind belongs in that
    // list.
    for (const char* name : kRequired)
        if (!GetGlEntryPoint(gl, name))
            return name;
    return nullptr;
}

// Fetches both lists once, for the HasGlExtension and LoadGlExtension calls that follow. The
// result keeps pointers, not copies of the text, and describes the context current at the time, so
// it has to be read again after a change of context.
GlExtensionStrings ReadGlExtensionStrings(const GlEntryPoints& gl, GLDC* dc)
{
    GlExtensionStrings s;
    if (gl.glGetString)
        s.gl = reinterpret_cast<const char*>(gl.glGetString(GL_EXTENSIONS));
    if (gl.wglGetExtensionsStringARB)
        s.wgl = gl.wglGetExtensionsStringARB(dc);
    // The EXT form takes no surface and is asked only when there is no list from the ARB form, so
    // with both functions available a list from the ARB one wins.
    if (!s.wgl && gl.wglGetExtensionsStringEXT)
        s.wgl = gl.wglGetExtensionsStringEXT();
    return s;
}

// Compares whole words, where a substring search would be wrong: in the list "GL_EXT_texture3D
// GL_EXT_bgra" the name GL_EXT_texture is no match, although the text begins with it. The
// comparison is case-sensitive, and a name that contains a space matches nothing, because no word
// holds one.
bool HasExtensionWord(const char* list, std::string_view name)
{
    // An empty name has to be turned away here. A list with a space at its end yields one last
    // word of length 0 below, and that would equal an empty name.
    if (!list || name.empty())
        return false;
    const char* p = list;
    // Each pass takes one word. p moves forward every time, because *p is either a space or part
    // of a word, so the loop reaches the terminating zero.
    while (*p) {
        while (IsSpace(*p))
            ++p;
        const char* start = p;
        while (*p && !IsSpace(*p))
            ++p;
        // With the list "AB CD" and the name "CD", the first pass compares "AB" and leaves p on
        // the space at offset 2. The second starts at 3, ends at 5 and compares "CD", which
        // matches.
        if (std::string_view(start, static_cast<size_t>(p - start)) == name)
            return true;
    }
    return false;
}

// Searches both lists whatever the name's prefix, so one call serves GL and WGL extensions. A null
// WGL list is searched without result, but a null GL list refuses every name: WGL_EXT_swap_control
// then gives false even when the WGL list holds it.
bool HasGlExtension(const GlExtensionStrings& strings, std::string_view name)
{
    if (!strings.gl)
        return false;
    return HasExtensionWord(strings.gl, name) || HasExtensionWord(strings.wgl, name);
}

// The checks run in a fixed order with different outcomes: not advertised gives false, advertised
// without listed functions gives true, and only after that is a lookup needed. The slots of an
// extension that is not advertised are left as they are, not set to null.
bool LoadGlExtension(GlEntryPoints& gl, const GlExtensionStrings& strings, std::string_view name, GlProcLookup lookup)
{
    if (!HasGlExtension(strings, name))
        return false;
    const ExtensionGroup* group = FindGroup(name);
    // GL_EXT_bgra, for example, adds pixel formats and no functions. It has no group, so being
    // advertised is enough, even with a null lookup.
    if (!group)
        return true;
    if (!lookup)
        return false;
    bool all = true;
    // The loop goes on after a null answer: if glLockArraysEXT cannot be found, glUnlockArraysEXT
    // is still fetched and stored while the result is false. After false, a filled slot is
    // therefore no sign that the whole extension is usable.
    for (const char* fn : group->functions) {
        if (!fn)
            break;
        GlProc proc = lookup(fn);
        // Null answers are stored as well, which removes an address left from an earlier load.
        // Going by name spares the group any knowledge of the slots' types.
        SetGlEntryPoint(gl, fn, proc);
        all = all && proc;
    }
    return all;
}

// Counts by walking ForEachSlot, so the number follows the list without a constant to maintain.
// The local table only supplies slots to bind to; their values are not read.
size_t GlEntryPointCount()
{
    GlEntryPoints gl;
    size_t n = 0;
    ForEachSlot(gl, [&](const char*, auto&, SlotKind) { ++n; });
    return n;
}

// Picks the visit whose running number equals i, so 0 gives glAccum, 336 gives
// wglChoosePixelFormat and 404 gives glGetCompressedTexImageARB. The result is a string literal:
// it stays valid for the run and is not to be freed.
const char* GlEntryPointName(size_t i)
{
    GlEntryPoints gl;
    size_t n = 0;
    const char* found = nullptr;
    ForEachSlot(gl, [&](const char* name, auto&, SlotKind) {
        // n is compared before it goes up, so the first visit is number 0. An i of 405 or more
        // equals no visit and found stays null.
        if (n++ == i)
            found = name;
    });
    return found;
}

// A linear search over all slot names, which FirstMissingGlEntryPoint repeats for each required
// name; to call a function often, use its table member directly. Null has two meanings: the name
// has no slot, or the slot is empty.
GlProc GetGlEntryPoint(const GlEntryPoints& gl, std::string_view name)
{
    GlProc proc = nullptr;
    ForEachSlot(gl, [&](const char* slotName, const auto& slot, SlotKind) {
        if (name == slotName)
            proc = ToProc(slot);
    });
    return proc;
}

// LoadGlExtension writes through this, and it also lets a single function be replaced, for
// instance by a test's own. proc must have the signature of the slot it goes into; the cast in
// Assign cannot check this, and a wrong one shows only when the slot is called.
bool SetGlEntryPoint(GlEntryPoints& gl, std::string_view name, GlProc proc)
{
    bool known = false;
    ForEachSlot(gl, [&](const char* slotName, auto& slot, SlotKind) {
        if (name == slotName) {
            Assign(slot, proc);
            // Set for a null proc as well: true says that the name has a slot, false that nothing
            // was written.
            known = true;
        }
    });
    return known;
}

}  // namespace plat
