'use strict';
// An audio worklet that hands every block it hears to the page while recording is on, and
// passes nothing on.
class YagiRecorder extends AudioWorkletProcessor {
  constructor() {
    super();
    this.recording = false;
    this.port.onmessage = (e) => {
      this.recording = e.data === true;
    };
  }

  process(inputs) {
    if (this.recording) {
      const channel = inputs[0] && inputs[0][0];
      const samples = channel ? channel.slice() : new Float32Array(128);
      this.port.postMessage({frame: currentFrame, samples});
    }
    return true;
  }
}
registerProcessor('yagi-recorder', YagiRecorder);
