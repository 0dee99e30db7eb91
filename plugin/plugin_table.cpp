/*
 * Fills the C tables with instances of one template, each of which casts its first argument back
 * to the plug-in interface and makes a virtual call. The tables therefore work for any class
 * derived from ZVXEncoderPlugin.
 */
#include "plugin/plugin_table.h"

namespace {

// The table entry for one virtual operation. Its arguments are deduced from the slot that it is stored in.
template <auto operation, typename... Arguments>
zvxStatusCode Entry(void* plugin, Arguments... arguments) {
  // A cast from void* adjusts no address, so the pointer must have been stored as a
  // ZVXEncoderPlugin*, which the parameter type of InitPluginTable ensures.
  return (static_cast<ZVXEncoderPlugin*>(plugin)->*operation)(arguments...);
}

}  // namespace

void InitPluginTable(PluginTableBlock& block, ZVXEncoderPlugin* plugin) {
  block.plugin = {.plugin = plugin,
                  .InitPlugin = Entry<&ZVXEncoderPlugin::InitPlugin>,
                  .ClosePlugin = Entry<&ZVXEncoderPlugin::ClosePlugin>,
                  .GetDescriptor = Entry<&ZVXEncoderPlugin::GetDescriptor>,
                  .reserved0 = nullptr,
                  .ExecuteTask = Entry<&ZVXEncoderPlugin::ExecuteTask>,
                  .FreeTaskResources = Entry<&ZVXEncoderPlugin::FreeTaskResources>,
                  .codec = &block.codec,
                  .reserved1 = {}};
  // This table stores no object pointer, yet its entries too expect the plug-in as their first
  // argument.
  block.codec = {.Query = Entry<&ZVXEncoderPlugin::Query>,
                 .QueryIOSurf = Entry<&ZVXEncoderPlugin::QueryIOSurf>,
                 .Init = Entry<&ZVXEncoderPlugin::Init>,
                 .Reset = Entry<&ZVXEncoderPlugin::Reset>,
                 .Close = Entry<&ZVXEncoderPlugin::Close>,
                 .GetVideoParams = Entry<&ZVXEncoderPlugin::GetVideoParams>,
                 .SubmitFrame = Entry<&ZVXEncoderPlugin::SubmitFrame>,
                 .reserved = {}};
}
