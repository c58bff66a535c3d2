import { useState } from "react";
import { formatSize } from "./vocabulary";

const ACCEPTED_MEDIA = "video/*,audio/*,.mp4,.mov,.mkv,.webm,.avi,.m4v,.mts,.mp3,.wav,.m4a";

interface VideoDropZoneProps {
  files: readonly File[];
  /** Receives what the browser delivered: no list at all, an empty list, or the files. */
  onAdd: (files: File[] | null) => void;
  onRemove: (index: number) => void;
}

export function VideoDropZone({ files, onAdd, onRemove }: VideoDropZoneProps) {
  const [dragOver, setDragOver] = useState(false);

  return (
    <>
      <label
        htmlFor="video-upload"
        className={dragOver ? "dropzone over" : "dropzone"}
        onDragOver={(event) => {
          event.preventDefault();
          setDragOver(true);
        }}
        onDragLeave={() => setDragOver(false)}
        onDrop={(event) => {
          event.preventDefault();
          setDragOver(false);
          const dropped = event.dataTransfer?.files;
          onAdd(dropped ? Array.from(dropped) : null);
        }}
      >
        <div className="big">Перетягніть відео сюди</div>
        <div>або натисніть, щоб вибрати файли · MP4, MOV, MKV, WEBM</div>
        <input
          id="video-upload"
          className="file-input"
          type="file"
          multiple
          accept={ACCEPTED_MEDIA}
          onChange={(event) => {
            const chosen = event.target.files;
            onAdd(chosen ? Array.from(chosen) : null);
            // Cleared so that choosing the same file again still fires a change.
            event.target.value = "";
          }}
        />
      </label>
      {files.length > 0 && (
        <div className="grid mt">
          {files.map((file, index) => (
            <div key={index} className="file-pill">
              <span style={{ overflowWrap: "anywhere" }}>{file.name}</span>
              <div className="row" style={{ gap: 16 }}>
                <span className="size" style={{ whiteSpace: "nowrap" }}>
                  {formatSize(file.size)}
                </span>
                <button type="button" className="btn ghost sm danger" onClick={() => onRemove(index)}>
                  ✕
                </button>
              </div>
            </div>
          ))}
        </div>
      )}
    </>
  );
}
